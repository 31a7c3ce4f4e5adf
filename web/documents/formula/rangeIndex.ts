import type { Rect } from './cells';

/** Rows per bucket of the index: a short range is filed under every block of rows it touches. */
const BLOCK = 64;

/** Ranges over more blocks than this are tall: kept on one list per column and checked one by one. */
const MAX_BLOCKS = 16;

/** A formula cell that reads ranges; `live` turns false when its formula is forgotten. */
export interface RangeOwner {
  readonly key: string;
  readonly live: boolean;
}

interface Entry {
  readonly rect: Rect;
  readonly owner: RangeOwner;
}

interface Column {
  readonly blocks: Map<number, Entry[]>;
  tall: Entry[];
}

/**
 * Which cells' formulas read a given position through a range, column by column: the reverse
 * edges of ranges, found without looking at every range of the sheet. Owners that are no
 * longer live drop out of the lists they are met in.
 */
export class RangeIndex {
  private readonly columns = new Map<number, Column>();

  /** Files `rect` under column `col` (which it covers) for `owner`. */
  add(col: number, rect: Rect, owner: RangeOwner): void {
    let column = this.columns.get(col);
    if (!column) this.columns.set(col, (column = { blocks: new Map(), tall: [] }));
    const entry = { rect, owner };
    const b0 = Math.floor(rect.r0 / BLOCK);
    const b1 = Math.floor(rect.r1 / BLOCK);
    if (b1 - b0 + 1 > MAX_BLOCKS) {
      column.tall.push(entry);
      return;
    }
    for (let b = b0; b <= b1; b++) {
      const list = column.blocks.get(b);
      if (list) list.push(entry);
      else column.blocks.set(b, [entry]);
    }
  }

  /** The keys of the live owners of every range filed under `col` that covers row `row`. */
  covering(col: number, row: number): string[] {
    const out: string[] = [];
    const column = this.columns.get(col);
    if (!column) return out;
    const block = Math.floor(row / BLOCK);
    const list = column.blocks.get(block);
    if (list) {
      const kept = scan(list, row, out);
      if (kept.length === 0) column.blocks.delete(block);
      else if (kept !== list) column.blocks.set(block, kept);
    }
    if (column.tall.length > 0) column.tall = scan(column.tall, row, out);
    return out;
  }
}

/** Adds to `out` the live owners in `list` whose range covers `row`; the list without the others. */
function scan(list: Entry[], row: number, out: string[]): Entry[] {
  let kept: Entry[] | null = null;
  for (let i = 0; i < list.length; i++) {
    const e = list[i];
    if (!e.owner.live) {
      kept ??= list.slice(0, i);
      continue;
    }
    if (kept) kept.push(e);
    if (row >= e.rect.r0 && row <= e.rect.r1) out.push(e.owner.key);
  }
  return kept ?? list;
}
