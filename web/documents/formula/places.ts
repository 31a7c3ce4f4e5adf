import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from '../sheet/sheetLimits';

/** Rows per column in a packed place: more than any sheet has. */
export const PLACE_ROWS = 2 ** 20;

/**
 * A cell's place packed in one number, column × PLACE_ROWS + row, for a key spelled as cellKey
 * spells it (capital letters, a row without a leading zero) within the bounds of any sheet;
 * -1 for any other key. Two keys have the same place only when they are the same key.
 */
export function placeOf(key: string): number {
  let i = 0;
  let col = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 65 || c > 90) break;
    col = col * 26 + (c - 64);
    if (col > MAX_SHEET_COLS) return -1;
  }
  if (i === 0 || i === key.length) return -1;
  if (key.charCodeAt(i) === 48 && i + 1 < key.length) return -1;
  let row = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 48 || c > 57) return -1;
    row = row * 10 + (c - 48);
    if (row > MAX_SHEET_ROWS) return -1;
  }
  return (col - 1) * PLACE_ROWS + row;
}

/**
 * Values by cell key, found by the key's place without hashing its text: arrays of rows, one
 * per column, and a map for the keys that have no place.
 */
export class PlaceMap<T> {
  private readonly cols: (T | undefined)[][] = [];
  private readonly other = new Map<string, T>();

  get(key: string, place: number = placeOf(key)): T | undefined {
    return place < 0 ? this.other.get(key) : this.at(place);
  }

  /** The value at a place (not -1). */
  at(place: number): T | undefined {
    const col = Math.floor(place / PLACE_ROWS);
    const rows = this.cols[col];
    return rows === undefined ? undefined : rows[place - col * PLACE_ROWS];
  }

  set(key: string, value: T, place: number = placeOf(key)): void {
    if (place < 0) {
      this.other.set(key, value);
      return;
    }
    const col = Math.floor(place / PLACE_ROWS);
    let rows = this.cols[col];
    if (rows === undefined) {
      // Columns are filled in on demand; the ones between stay holes.
      while (this.cols.length < col) this.cols.push(undefined as unknown as T[]);
      rows = this.cols[col] = [];
    }
    const row = place - col * PLACE_ROWS;
    // Rows are filled in order most of the time; a jump ahead leaves holes, read as undefined.
    rows[row] = value;
  }

  delete(key: string, place: number = placeOf(key)): void {
    if (place < 0) {
      this.other.delete(key);
      return;
    }
    const col = Math.floor(place / PLACE_ROWS);
    const rows = this.cols[col];
    const row = place - col * PLACE_ROWS;
    if (rows !== undefined && row < rows.length) rows[row] = undefined;
  }
}
