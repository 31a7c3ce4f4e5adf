import { CANONICAL, keyRead, readKey } from '../sheet/cellKeys';
import type { Rect } from './cells';

/** Visits a filled cell: its key (spelled as cellKey spells it), zero-based column and row. */
export type VisitCell = (key: string, col: number, row: number) => void;

/** The rows of one column that hold something, ascending, with their keys beside them. */
interface Column {
  rows: number[];
  keys: string[];
}

function lowerBound(list: readonly number[], target: number): number {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid] < target) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * The keys of a sheet by column, rows ascending, so that a range visits only the cells that
 * exist. Only keys spelled the way a range spells them can be reached through one. Kept as
 * plain arrays of rows and keys, so that a sheet's keys cost no object each.
 */
export class ColumnIndex {
  private cols: number[] = [];
  private readonly byCol = new Map<number, Column>();

  constructor(keys: Iterable<string>) {
    let last: Column | undefined;
    let lastCol = -1;
    for (const key of keys) {
      if (!readKey(key, CANONICAL)) continue;
      const { col, row } = keyRead;
      if (col !== lastCol) {
        last = this.byCol.get(col);
        if (!last) this.byCol.set(col, (last = { rows: [], keys: [] }));
        lastCol = col;
      }
      last!.rows.push(row);
      last!.keys.push(key);
    }
    // Keys mostly come row by row already: only a column out of order is sorted.
    for (const column of this.byCol.values()) sortColumn(column);
    this.cols = [...this.byCol.keys()].sort((a, b) => a - b);
  }

  /** The index of the keys for which `keep` is true. */
  filter(keep: (key: string) => boolean): ColumnIndex {
    const out = new ColumnIndex([]);
    for (const col of this.cols) {
      const { rows, keys } = this.byCol.get(col)!;
      const kept: Column = { rows: [], keys: [] };
      for (let i = 0; i < keys.length; i++) {
        if (!keep(keys[i])) continue;
        kept.rows.push(rows[i]);
        kept.keys.push(keys[i]);
      }
      if (kept.rows.length === 0) continue;
      out.byCol.set(col, kept);
      out.cols.push(col);
    }
    return out;
  }

  add(key: string): void {
    if (!readKey(key, CANONICAL)) return;
    const { col, row } = keyRead;
    let column = this.byCol.get(col);
    if (!column) {
      this.byCol.set(col, (column = { rows: [], keys: [] }));
      this.cols.splice(lowerBound(this.cols, col), 0, col);
    }
    const i = lowerBound(column.rows, row);
    if (column.rows[i] === row) return;
    column.rows.splice(i, 0, row);
    column.keys.splice(i, 0, key);
  }

  remove(key: string): void {
    if (!readKey(key, CANONICAL)) return;
    const { col, row } = keyRead;
    const column = this.byCol.get(col);
    if (!column) return;
    const i = lowerBound(column.rows, row);
    if (column.rows[i] !== row) return;
    column.rows.splice(i, 1);
    column.keys.splice(i, 1);
  }

  /** Visits the listed keys inside `rect` in range order: column by column, rows ascending. */
  visit(rect: Rect, visit: VisitCell): void {
    const { cols, byCol } = this;
    for (let i = lowerBound(cols, rect.c0); i < cols.length && cols[i] <= rect.c1; i++) {
      const col = cols[i];
      const { rows, keys } = byCol.get(col)!;
      for (let j = lowerBound(rows, rect.r0); j < rows.length && rows[j] <= rect.r1; j++) visit(keys[j], col, rows[j]);
    }
  }

  /** How many listed keys lie inside `rect`. */
  count(rect: Rect): number {
    const { cols, byCol } = this;
    let n = 0;
    for (let i = lowerBound(cols, rect.c0); i < cols.length && cols[i] <= rect.c1; i++) {
      const { rows } = byCol.get(cols[i])!;
      n += lowerBound(rows, rect.r1 + 1) - lowerBound(rows, rect.r0);
    }
    return n;
  }
}

function sortColumn(column: Column): void {
  const { rows, keys } = column;
  let sorted = true;
  for (let i = 1; i < rows.length; i++) {
    if (rows[i - 1] > rows[i]) {
      sorted = false;
      break;
    }
  }
  if (sorted) return;
  const order = rows.map((_, i) => i).sort((a, b) => rows[a] - rows[b]);
  column.rows = order.map((i) => rows[i]);
  column.keys = order.map((i) => keys[i]);
}
