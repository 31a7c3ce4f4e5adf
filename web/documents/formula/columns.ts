import { parseCanonicalKey } from '../sheet/cellKeys';
import type { Rect } from './cells';
import type { CellAt } from './evaluate';

function lowerBound<T>(list: readonly T[], target: number, of: (item: T) => number): number {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (of(list[mid]) < target) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

function ascending(list: readonly CellAt[]): boolean {
  for (let i = 1; i < list.length; i++) if (list[i - 1].row > list[i].row) return false;
  return true;
}

/**
 * The keys of a sheet by column, rows ascending, so that a range visits only the cells that
 * exist. Only keys spelled the way a range spells them can be reached through one.
 */
export class ColumnIndex {
  private readonly cols: number[] = [];
  private readonly rows = new Map<number, CellAt[]>();

  constructor(keys: Iterable<string>) {
    for (const key of keys) {
      const p = parseCanonicalKey(key);
      if (!p) continue;
      let list = this.rows.get(p.col);
      if (!list) this.rows.set(p.col, (list = []));
      list.push({ key, col: p.col, row: p.row });
    }
    // Keys mostly come row by row already: only a column out of order is sorted.
    for (const list of this.rows.values()) if (!ascending(list)) list.sort((a, b) => a.row - b.row);
    this.cols = [...this.rows.keys()].sort((a, b) => a - b);
  }

  /** The index of the keys for which `keep` is true, sharing this one's entries. */
  filter(keep: (key: string) => boolean): ColumnIndex {
    const out = new ColumnIndex([]);
    for (const col of this.cols) {
      const list = this.rows.get(col)!.filter((c) => keep(c.key));
      if (list.length === 0) continue;
      out.rows.set(col, list);
      out.cols.push(col);
    }
    return out;
  }

  add(key: string): void {
    const p = parseCanonicalKey(key);
    if (!p) return;
    let list = this.rows.get(p.col);
    if (!list) {
      this.rows.set(p.col, (list = []));
      this.cols.splice(lowerBound(this.cols, p.col, (c) => c), 0, p.col);
    }
    const i = lowerBound(list, p.row, (e) => e.row);
    if (list[i]?.row !== p.row) list.splice(i, 0, { key, col: p.col, row: p.row });
  }

  remove(key: string): void {
    const p = parseCanonicalKey(key);
    if (!p) return;
    const list = this.rows.get(p.col);
    if (!list) return;
    const i = lowerBound(list, p.row, (e) => e.row);
    if (list[i]?.row === p.row) list.splice(i, 1);
  }

  /** The listed keys inside `rect`, in range order: column by column, rows ascending. */
  *inside(rect: Rect): Generator<CellAt> {
    const { cols, rows } = this;
    for (let i = lowerBound(cols, rect.c0, (c) => c); i < cols.length && cols[i] <= rect.c1; i++) {
      const list = rows.get(cols[i])!;
      for (let j = lowerBound(list, rect.r0, (e) => e.row); j < list.length && list[j].row <= rect.r1; j++) yield list[j];
    }
  }
}
