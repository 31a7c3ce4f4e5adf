import type { Rect } from './cells';
import type { VisitCell } from './columns';
import { RangeList } from './values';

/** One-column ranges shorter than this are listed afresh: sharing would cost more than it saves. */
export const MIN_SHARED_HEIGHT = 32;

/** The numbers read so far down one column from a top row, in the arrays the lists share. */
interface Prefix {
  /** The last row read; rows from the top row to it are all in the arrays. */
  r1: number;
  readonly positions: number[];
  readonly values: number[];
  readonly sums: number[];
}

/** Visits the rows of column `col` from `r0` to `r1` that hold something, in order. */
export type ReadColumn = (col: number, r0: number, r1: number, visit: VisitCell) => void;

const lowerBound = (list: readonly number[], target: number, end: number) => {
  let lo = 0;
  let hi = end;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid] < target) lo = mid + 1;
    else hi = mid;
  }
  return lo;
};

/**
 * Lists of tall one-column ranges, shared between ranges with the same column and top row: a
 * range one row longer than one read before reads one more cell, not all of them again, and
 * running totals down a column cost their length once rather than its square. A list handed out
 * is never changed afterwards; the arrays only grow past the ends of the lists that share them.
 */
export class PrefixLists {
  private readonly byColumn = new Map<number, Map<number, Prefix>>();

  /** The list of `rect` (one column, at least MIN_SHARED_HEIGHT rows), reading what is new. */
  list(rect: Rect, read: ReadColumn, numberAt: (key: string, row: number) => number): RangeList {
    const { c0: col, r0, r1 } = rect;
    let column = this.byColumn.get(col);
    if (!column) this.byColumn.set(col, (column = new Map()));
    let p = column.get(r0);
    if (!p) column.set(r0, (p = { r1: r0 - 1, positions: [], values: [], sums: [] }));
    if (r1 > p.r1) {
      const { positions, values } = p;
      const had = positions.length;
      try {
        read(col, p.r1 + 1, r1, (key, _col, row) => {
          const n = numberAt(key, row);
          // A cell that does not read as a number counts as 0, and zeros are not stored.
          if (!Number.isNaN(n) && !Object.is(n, 0)) {
            positions.push(row - r0);
            values.push(n);
          }
        });
      } catch (err) {
        // Nothing handed out reaches past `had`.
        positions.length = had;
        values.length = had;
        if (p.sums.length > had) p.sums.length = had;
        throw err;
      }
      p.r1 = r1;
    }
    const height = r1 - r0 + 1;
    return new RangeList(height, p.positions, p.values, lowerBound(p.positions, height, p.positions.length), p.sums);
  }

  /** Forgets what was read at and below `row` of column `col`: that cell shows something else now. */
  forget(col: number, row: number): void {
    const column = this.byColumn.get(col);
    if (!column) return;
    for (const [r0, p] of column) {
      if (row < r0 || row > p.r1) continue;
      if (row === r0) {
        column.delete(r0);
        continue;
      }
      // Lists handed out keep the old arrays; later ones get copies cut before the row.
      const keep = lowerBound(p.positions, row - r0, p.positions.length);
      column.set(r0, {
        r1: row - 1,
        positions: p.positions.slice(0, keep),
        values: p.values.slice(0, keep),
        sums: p.sums.slice(0, Math.min(keep, p.sums.length)),
      });
    }
    if (column.size === 0) this.byColumn.delete(col);
  }
}
