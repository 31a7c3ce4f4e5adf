import { placeOf, PLACE_ROWS } from '../sheet/cellKeys';
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from '../sheet/sheetLimits';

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

/** The place (placeOf) of a key spelled as cellKey spells it, from its column and row. */
export const placeAt = (col: number, row: number) => (col < MAX_SHEET_COLS && row <= MAX_SHEET_ROWS ? col * PLACE_ROWS + row : -1);
