// What the formula engine keeps of each formula cell it has met.
import type { Rect } from './cells';
import type { VisitCell } from './columns';
import type { Known } from './cycles';
import type { CellAt } from './evaluate';
import type { Compiled } from './shapes';
import type { RangeList, Value } from './values';

export interface FormulaNode {
  readonly key: string;
  /** The key's place (placeOf). */
  readonly place: number;
  readonly compiled: Compiled;
  /** The same references, as the dependency graph reads them. */
  readonly refs: Compiled;
  /** False once the cell's formula is forgotten. */
  live: boolean;
  /** The cell's text as seen from any cell outside its cycle (or from anywhere, if none). */
  entry: Known | undefined;
  /** What a reference reads from the entry text, once asked for: its number, or the text itself. */
  value: Value | undefined;
  /** Set when the cell lies on a cycle: what it shows differs from its entry text. */
  cyclic: boolean;
  /** What a cell on a cycle shows, once worked out. */
  shown: string | undefined;
  /**
   * Formula cells this one reads (single references and the formula cells of its ranges); null
   * until a walk needs them, for a formula without ranges (see nextOf).
   */
  next: readonly string[] | null;
  /**
   * How many cells one evaluation reads, the filled cells of its ranges included; worked out
   * when a cycle needs it, unless the cells were listed anyway.
   */
  reads: number;
  /** Set when finding the cells of a range was already over the limits. */
  readonly failed: boolean;
  /** The filled cells of each range, by the range's rectangle, for a sheet that cannot list its keys. */
  readonly rectCells: ReadonlyMap<string, readonly CellAt[]> | null;
  /** Each range's list as the last evaluation from outside any cycle read it (null: none yet). */
  lists: Map<string, RangeList> | null;
  /** Cells of a kept list that show something else since, by the range's rectangle. */
  stale: Map<string, Set<string>> | null;
}



/** A range's rectangle as the key of what a node keeps of that range. */
export const rectId = (r: Rect) => `${r.c0}:${r.r0}:${r.c1}:${r.r1}`;

/** Visits the cells of a kept list. */
export function visitAll(cells: readonly CellAt[], visit: VisitCell): void {
  for (let i = 0; i < cells.length; i++) visit(cells[i].key, cells[i].col, cells[i].row);
}
