// The lists of numbers that ranges read, kept between evaluations and brought up to date by
// edits instead of being read again: tall one-column ranges share prefix lists, and each
// formula cell keeps the lists of its larger ranges.
import { parseCellKey, placeOf } from '../sheet/cellKeys';
import { rectPosition, rectSize, type Rect } from './cells';
import type { ColumnIndex } from './columns';
import { rectId } from './formulaNode';
import { placeAt } from './places';
import { MIN_SHARED_HEIGHT, PrefixLists } from './prefixLists';
import type { RangeList } from './values';

/** Ranges of fewer cells than this have no list kept between evaluations. */
const MIN_KEPT_SIZE = 32;

/** What a formula cell keeps of its ranges' lists. */
export interface KeptLists {
  readonly compiled: { readonly rects: readonly Rect[] };
  /** Each range's list as the last evaluation from outside any cycle read it (null: none yet). */
  lists: Map<string, RangeList> | null;
  /** Cells of a kept list that show something else since, by the range's rectangle. */
  stale: Map<string, Set<string>> | null;
}

/** The number a range reads from `key` at `place` (placeOf); NaN for none. */
export type NumberAt = (key: string, place: number) => number;

export class RangeCache {
  /** Lists of tall one-column ranges, shared by ranges that extend one another. */
  private readonly prefixes = new PrefixLists();

  constructor(private readonly numberAt: NumberAt) {}

  /**
   * The list of `rect` as `owner` reads it from outside any cycle: shared, kept and brought up
   * to date, or made by `build`. `columns`: the sheet's keys by column, if it lists them.
   */
  list(owner: KeptLists, rect: Rect, build: () => RangeList, columns: ColumnIndex | null): RangeList {
    if (columns && rect.c0 === rect.c1 && rect.r1 - rect.r0 + 1 >= MIN_SHARED_HEIGHT) {
      return this.prefixes.list(
        rect,
        (col, r0, r1, visit) => columns.visit({ c0: col, c1: col, r0, r1 }, visit),
        (key, row) => this.numberAt(key, placeAt(rect.c0, row)),
      );
    }
    // Small ranges are read afresh: keeping their lists for edits would cost more than it saves.
    if (rectSize(rect) < MIN_KEPT_SIZE) return build();
    const id = rectId(rect);
    const lists = (owner.lists ??= new Map());
    let list = lists.get(id);
    try {
      const stale = owner.stale?.get(id);
      if (list && stale) {
        for (const key of stale) {
          const p = parseCellKey(key)!;
          list = list.with(rectPosition(rect, p.col, p.row), this.numberAt(key, placeOf(key)));
        }
      }
      owner.stale?.delete(id);
      if (!list) list = build();
    } catch (err) {
      lists.delete(id);
      owner.stale?.delete(id);
      throw err;
    }
    lists.set(id, list);
    return list;
  }

  /**
   * Notes, in every kept list that covers the cell at `col`, `row` (`key`, spelled as ranges
   * spell it), that its number must be read again. `owners`: the cells whose ranges cover it.
   */
  changed(key: string, col: number, row: number, owners: Iterable<string>, ownerOf: (key: string) => KeptLists | undefined): void {
    this.prefixes.forget(col, row);
    for (const owner of owners) {
      const n = ownerOf(owner);
      if (!n) continue;
      for (const rect of n.compiled.rects) {
        if (col < rect.c0 || col > rect.c1 || row < rect.r0 || row > rect.r1) continue;
        const id = rectId(rect);
        if (!n.lists?.has(id)) continue;
        n.stale ??= new Map();
        let set = n.stale.get(id);
        if (!set) n.stale.set(id, (set = new Set()));
        set.add(key);
      }
    }
  }
}
