import type { Rect } from './cells';

/** Rows per bucket of the index: a range is filed under every (column, block) it touches. */
const BLOCK = 64;

/** Ranges filed under more buckets than this are kept on one list and checked one by one. */
const MAX_BUCKETS = 1024;

interface Entry {
  readonly rect: Rect;
  readonly owner: string;
}

const bucketCount = (rect: Rect) =>
  (rect.c1 - rect.c0 + 1) * (Math.floor(rect.r1 / BLOCK) - Math.floor(rect.r0 / BLOCK) + 1);

function* buckets(rect: Rect): Generator<string> {
  for (let c = rect.c0; c <= rect.c1; c++) {
    for (let b = Math.floor(rect.r0 / BLOCK); b <= Math.floor(rect.r1 / BLOCK); b++) yield `${c}:${b}`;
  }
}

/**
 * Which cells' formulas read a given position through a range: the reverse edges of ranges,
 * found without looking at every range of the sheet.
 */
export class RangeIndex {
  private readonly byBucket = new Map<string, Entry[]>();
  private readonly wide: Entry[] = [];

  add(rect: Rect, owner: string): void {
    const entry = { rect, owner };
    if (bucketCount(rect) > MAX_BUCKETS) {
      this.wide.push(entry);
      return;
    }
    for (const b of buckets(rect)) {
      let list = this.byBucket.get(b);
      if (!list) this.byBucket.set(b, (list = []));
      list.push(entry);
    }
  }

  remove(rect: Rect, owner: string): void {
    const drop = (list: Entry[]) => {
      const i = list.findIndex((e) => e.owner === owner && e.rect === rect);
      if (i >= 0) list.splice(i, 1);
    };
    if (bucketCount(rect) > MAX_BUCKETS) {
      drop(this.wide);
      return;
    }
    for (const b of buckets(rect)) {
      const list = this.byBucket.get(b);
      if (!list) continue;
      drop(list);
      if (list.length === 0) this.byBucket.delete(b);
    }
  }

  /** The owners of every range that covers column `col`, row `row`. */
  *covering(col: number, row: number): Generator<string> {
    const inside = (r: Rect) => col >= r.c0 && col <= r.c1 && row >= r.r0 && row <= r.r1;
    for (const e of this.byBucket.get(`${col}:${Math.floor(row / BLOCK)}`) ?? []) if (inside(e.rect)) yield e.owner;
    for (const e of this.wide) if (inside(e.rect)) yield e.owner;
  }
}
