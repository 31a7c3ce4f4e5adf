import type { Rect } from './cells';

/**
 * The cells a formula reads: single references and rectangles of ranges. Evaluation follows
 * every reference it contains (every argument is evaluated, both branches of IF included), so
 * this is exact, not an estimate.
 */
export interface References {
  readonly keys: readonly string[];
  readonly rects: readonly Rect[];
  /** The places of `keys` (placeOf), when known: -1 for a key that has none. */
  readonly keyPlaces?: readonly number[];
}

/**
 * Strongly connected components of the graph reachable from `roots`, each handed to `emit` only
 * after every component it depends on (Tarjan's algorithm, with an explicit stack so that long
 * chains of references cannot overflow the call stack). Nodes for which `done` is true are
 * treated as already emitted.
 */
export function visitComponents(
  roots: Iterable<string>,
  successors: (node: string) => readonly string[],
  done: (node: string) => boolean,
  emit: (component: string[]) => void,
): void {
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const onStack = new Set<string>();
  const stack: string[] = [];
  let counter = 0;

  for (const root of roots) {
    if (done(root) || index.has(root)) continue;
    const work: { node: string; next: readonly string[]; i: number }[] = [];
    const enter = (node: string) => {
      index.set(node, counter);
      low.set(node, counter);
      counter++;
      stack.push(node);
      onStack.add(node);
      work.push({ node, next: successors(node), i: 0 });
    };
    enter(root);
    while (work.length > 0) {
      const frame = work[work.length - 1];
      if (frame.i < frame.next.length) {
        const w = frame.next[frame.i++];
        if (index.has(w)) {
          if (onStack.has(w)) low.set(frame.node, Math.min(low.get(frame.node)!, index.get(w)!));
        } else if (!done(w)) enter(w);
        continue;
      }
      work.pop();
      const own = low.get(frame.node)!;
      if (work.length > 0) {
        const parent = work[work.length - 1].node;
        low.set(parent, Math.min(low.get(parent)!, own));
      }
      if (own === index.get(frame.node)) {
        const component: string[] = [];
        let w: string;
        do {
          w = stack.pop()!;
          onStack.delete(w);
          component.push(w);
        } while (w !== frame.node);
        emit(component);
      }
    }
  }
}
