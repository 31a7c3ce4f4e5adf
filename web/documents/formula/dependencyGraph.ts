import { parseCellKey } from '../cellKeys';
import type { References } from './dependencies';
import { RangeIndex } from './rangeIndex';

/**
 * The reverse edges between formula cells: who reads a key directly, and who reads it through a
 * range. An engine only reads the forward edges (a cell's own references) while it evaluates; these
 * are what an edit needs to find the cells whose texts it changes.
 *
 * Edges are kept from `track` on: a sheet that is only read never pays for them.
 */
export class DependencyGraph {
  private readonly readers = new Map<string, Set<string>>();
  private readonly rangeReaders = new RangeIndex();
  private tracking = false;

  get isTracking(): boolean {
    return this.tracking;
  }

  /** Starts keeping edges, beginning with those of the nodes that exist already. */
  track(nodes: Iterable<readonly [string, References]>): void {
    if (this.tracking) return;
    this.tracking = true;
    for (const [key, refs] of nodes) this.add(key, refs);
  }

  /** Files `key` as a reader of everything `refs` names. */
  add(key: string, refs: References): void {
    if (!this.tracking) return;
    for (const k of refs.keys) {
      let set = this.readers.get(k);
      if (!set) this.readers.set(k, (set = new Set()));
      set.add(key);
    }
    for (const rect of refs.rects) this.rangeReaders.add(rect, key);
  }

  /** Takes back what `add(key, refs)` filed. */
  remove(key: string, refs: References): void {
    if (!this.tracking) return;
    for (const k of refs.keys) {
      const set = this.readers.get(k);
      set?.delete(key);
      if (set?.size === 0) this.readers.delete(k);
    }
    for (const rect of refs.rects) this.rangeReaders.remove(rect, key);
  }

  /** The cells whose formulas read `key`, directly or through a range. */
  *readersOf(key: string): Generator<string> {
    const set = this.readers.get(key);
    if (set) yield* set;
    const p = parseCellKey(key);
    if (p) yield* this.rangeReaders.covering(p.col, p.row);
  }

  /** The cells whose formulas read column `col`, row `row` through a range. */
  rangeReadersAt(col: number, row: number): Iterable<string> {
    return this.rangeReaders.covering(col, row);
  }

  /** `from` and every cell that reads one of them, however far removed. */
  dependents(from: Iterable<string>): Set<string> {
    const seen = new Set<string>(from);
    const queue = [...seen];
    while (queue.length > 0) {
      for (const r of this.readersOf(queue.pop()!)) {
        if (!seen.has(r)) {
          seen.add(r);
          queue.push(r);
        }
      }
    }
    return seen;
  }
}
