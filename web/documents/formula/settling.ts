// Working out the entry texts of formula cells whose formula cells are not all known yet: in
// dependency order, one strongly connected component at a time, each cycle by walkCycle.
import type { Rect } from './cells';
import type { VisitCell } from './columns';
import { walkCycle, type Known } from './cycles';
import { visitComponents } from './dependencies';
import { evaluateOrFail, type EvalContext } from './evaluate';
import { rectId, visitAll, type FormulaNode } from './formulaNode';
import { LimitExceeded } from './limits';

/** What settling reads of the engine. */
export interface SettleHost {
  /** True when the entry text of `key` is worked out. */
  known(key: string): boolean;
  /** True for a formula cell off the chain. */
  isNode(key: string): boolean;
  /** The node of a formula cell, made when first asked for. */
  node(key: string): FormulaNode;
  /** The formula cells `n` reads. */
  nextOf(n: FormulaNode): readonly string[];
  /** Evaluates `n` from outside any cycle: every cell it reads shows its entry text. */
  evaluateOutside(n: FormulaNode): Known;
  /** The text a reference to `key` sees from outside any cycle through it. */
  seen(key: string): string;
  /** Visits the cells of a rectangle that hold something. */
  eachListed(rect: Rect, visit: VisitCell): void;
  /** How many cells one evaluation of `n` reads. */
  readsOf(n: FormulaNode): number;
}

/** Works out the entry text of every formula cell reachable from `roots`. */
export function settle(roots: readonly string[], host: SettleHost): void {
  let todo: string[] | null = null;
  for (const k of roots) {
    if (host.known(k) || !host.isNode(k)) continue;
    // The usual case, a cell whose formula cells are all known already, needs no graph walk.
    const n = host.node(k);
    if (host.nextOf(n).every((d) => d !== k && host.known(d))) {
      n.entry = host.evaluateOutside(n);
      continue;
    }
    (todo ??= []).push(k);
  }
  if (todo === null) return;
  visitComponents(
    todo,
    (k) => host.nextOf(host.node(k)),
    (k) => host.known(k),
    (component) => {
      const only = component[0];
      const n = host.node(only);
      if (component.length === 1 && !host.nextOf(n).includes(only)) {
        n.entry = host.evaluateOutside(n);
      } else settleCycle(component, host);
    },
  );
}

/** A cycle's cells: their entry texts, all known or none (see `walkCycle`). */
function settleCycle(members: readonly string[], host: SettleHost): void {
  const at = new Map(members.map((k, i) => [k, i]));
  const nodes = members.map((k) => host.node(k));
  const succ = nodes.map((n) => host.nextOf(n).filter((k) => at.has(k)).map((k) => at.get(k)!));
  const slot = succ.map((list) => new Map(list.map((j, pos) => [members[j], pos])));
  // One context for the whole walk: it reads the member being evaluated.
  let current = 0;
  let got: readonly Known[] = [];
  const context: EvalContext = {
    resolve: (key) => {
      const pos = slot[current].get(key);
      if (pos === undefined) return host.seen(key);
      const text = got[pos];
      if (text === null) throw new LimitExceeded();
      return text;
    },
    eachIn: (rect, visit) => {
      const kept = nodes[current].rectCells?.get(rectId(rect));
      if (kept) visitAll(kept, visit);
      else host.eachListed(rect, visit);
    },
  };
  const results = walkCycle({ succ, cost: nodes.map((n) => n.compiled.cost + host.readsOf(n)) }, (i, texts) => {
    const n = nodes[i];
    if (n.failed) return null;
    current = i;
    got = texts;
    return evaluateOrFail(n.compiled, context);
  });
  nodes.forEach((n, i) => {
    n.entry = results[i];
    n.cyclic = true;
  });
}
