import { parseCellKey, PLACE_ROWS } from '../sheet/cellKeys';
import type { References } from './dependencies';
import { RangeIndex } from './rangeIndex';

/** A formula cell as the graph sees it; `live` turns false when its formula is forgotten. */
export interface Reader {
  readonly key: string;
  readonly refs: References;
  readonly live: boolean;
}

/** Zero-based column of a key's leading letters (either case); -1 when it has none. */
function columnOf(key: string): number {
  let col = 0;
  let i = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i) | 32;
    if (c < 97 || c > 122) break;
    col = col * 26 + (c - 96);
  }
  return i === 0 ? -1 : col - 1;
}

/** Columns past this are filed as this one: a column's pass then checks a few readers too many. */
const MAX_COLUMN = 0x7fffffff;

/**
 * The reverse edges between formula cells: who reads a key directly, and who reads it through a
 * range. An engine only reads the forward edges (a cell's own references) while it evaluates; these
 * are what an edit needs to find the cells whose texts it changes.
 *
 * Edges are only made for the columns an edit has reached. Until then each reader is only noted
 * with the columns it reads, in one packed list; the first time a key in a column is asked about,
 * a pass over that list makes the column's edges. A sheet that is only read never pays for edges,
 * and an edit only for the columns it reaches.
 */
export class DependencyGraph {
  private readonly readers = new Map<string, Set<string>>();
  private readonly rangeReaders = new RangeIndex();
  /** Columns whose edges are made. */
  private readonly made = new Set<number>();
  /** Every reader noted, live or not; `spans` holds (index in it, first column, last column) triples. */
  private noted: Reader[] = [];
  private spans = new Int32Array(3 * 1024);
  private spanCount = 0;
  private dead = 0;
  private ranged = false;

  /** False while no reader noted so far reads a range: then no cell is read through one. */
  get readsRanges(): boolean {
    return this.ranged;
  }

  /** Notes a new live reader, and files its edges in the columns made. */
  add(reader: Reader): void {
    this.note(reader);
    if (this.made.size === 0) return;
    for (const k of reader.refs.keys) if (this.made.has(columnOf(k))) this.link(k, reader.key);
    for (const rect of reader.refs.rects) this.fileRange(rect, reader);
  }

  /** Takes back what `add` filed; `reader` is no longer live. Its ranges drop out by themselves. */
  remove(reader: Reader): void {
    if (++this.dead > 1024 && this.dead > this.noted.length / 2) this.compact();
    if (this.made.size === 0) return;
    for (const k of reader.refs.keys) {
      if (!this.made.has(columnOf(k))) continue;
      const set = this.readers.get(k);
      set?.delete(reader.key);
      if (set?.size === 0) this.readers.delete(k);
    }
  }

  private note(reader: Reader): void {
    const index = this.noted.length;
    this.noted.push(reader);
    const { keys, rects, keyPlaces } = reader.refs;
    for (let i = 0; i < keys.length; i++) {
      const place = keyPlaces ? keyPlaces[i] : -1;
      const col = place >= 0 ? Math.floor(place / PLACE_ROWS) : Math.min(columnOf(keys[i]), MAX_COLUMN);
      this.span(index, col, col);
    }
    for (const r of rects) this.span(index, Math.min(r.c0, MAX_COLUMN), Math.min(r.c1, MAX_COLUMN));
    if (rects.length > 0) this.ranged = true;
  }

  private span(index: number, lo: number, hi: number): void {
    if (this.spanCount + 3 > this.spans.length) {
      const grown = new Int32Array(this.spans.length * 2);
      grown.set(this.spans);
      this.spans = grown;
    }
    const at = this.spanCount;
    this.spans[at] = index;
    this.spans[at + 1] = lo;
    this.spans[at + 2] = hi;
    this.spanCount = at + 3;
  }

  /** Notes the live readers afresh, leaving out those forgotten since. */
  private compact(): void {
    const live = this.noted.filter((r) => r.live);
    this.noted = [];
    this.spanCount = 0;
    this.dead = 0;
    for (const r of live) this.note(r);
  }

  private link(k: string, reader: string): void {
    const set = this.readers.get(k);
    if (set) set.add(reader);
    else this.readers.set(k, new Set([reader]));
  }

  /** Files a range under every made column it covers. */
  private fileRange(rect: References['rects'][number], reader: Reader): void {
    if (rect.c1 - rect.c0 + 1 <= this.made.size) {
      for (let c = rect.c0; c <= rect.c1; c++) if (this.made.has(c)) this.rangeReaders.add(c, rect, reader);
    } else {
      for (const c of this.made) if (c >= rect.c0 && c <= rect.c1) this.rangeReaders.add(c, rect, reader);
    }
  }

  private make(col: number): void {
    this.made.add(col);
    const { spans, spanCount, noted } = this;
    const q = Math.min(col, MAX_COLUMN);
    let last = -1;
    for (let i = 0; i < spanCount; i += 3) {
      const index = spans[i];
      if (index === last || q < spans[i + 1] || q > spans[i + 2]) continue;
      last = index;
      const reader = noted[index];
      if (!reader.live) continue;
      for (const k of reader.refs.keys) if (columnOf(k) === col) this.link(k, reader.key);
      for (const rect of reader.refs.rects) if (col >= rect.c0 && col <= rect.c1) this.rangeReaders.add(col, rect, reader);
    }
  }

  /** The cells whose formulas read `key`, directly or through a range. */
  readersOf(key: string): string[] {
    const col = columnOf(key);
    if (!this.made.has(col)) this.make(col);
    const set = this.readers.get(key);
    const p = this.ranged ? parseCellKey(key) : null;
    const out = p ? this.rangeReaders.covering(p.col, p.row) : [];
    if (set) for (const r of set) out.push(r);
    return out;
  }

  /** The cells whose formulas read column `col`, row `row` through a range. */
  rangeReadersAt(col: number, row: number): readonly string[] {
    if (!this.made.has(col)) this.make(col);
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
