// How a sheet's cells are named: a key is column letters then a row number ("A1", "AB12").
// The grid names every cell one way (capital letters, a row number without a leading zero);
// a body read from a file may hold keys of other forms, and each reader says below which
// forms it takes.
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from './sheetLimits';

/** A cell's zero-based column index and its row number (as written in its key, 1 for row 1). */
export interface KeyPlace {
  readonly col: number;
  readonly row: number;
}

const LETTERS = Array.from({ length: 26 }, (_, i) => String.fromCharCode(65 + i));

/** Zero-based column index to its name: 0 "A", 25 "Z", 26 "AA", 701 "ZZ", 702 "AAA". */
export function columnName(index: number): string {
  // Most sheets have no more columns than letters: every key of theirs is named here.
  if (index >= 0 && index < 26 && Number.isInteger(index)) return LETTERS[index];
  let name = '';
  let n = Math.floor(index) + 1;
  while (n > 0) {
    const d = (n - 1) % 26;
    name = String.fromCharCode(65 + d) + name;
    n = Math.floor((n - 1) / 26);
  }
  return name;
}

/** Column letters (either case) to their zero-based index; "A" 0, "AA" 26. */
export function columnIndex(name: string): number {
  let n = 0;
  for (const ch of name.toUpperCase()) n = n * 26 + (ch.charCodeAt(0) - 64);
  return n - 1;
}

/** The key of zero-based column `col`, row number `row`: cellKey(0, 1) is "A1". */
export function cellKey(col: number, row: number): string {
  return columnName(col) + String(row);
}

/** The key of the cell at a zero-based grid position: gridKey(0, 0) is "A1". */
export function gridKey(col: number, row: number): string {
  return columnName(col) + String(row + 1);
}

const KEY = /^([A-Za-z]+)([0-9]+)$/;

/** True for letters (either case) then digits: what a formula takes for a cell reference. */
export function isCellKey(text: string): boolean {
  return KEY.test(text);
}

/** The place of a key written as letters (either case) then digits, leading zeros included. */
export function parseCellKey(key: string): KeyPlace | null {
  const m = KEY.exec(key);
  return m ? { col: columnIndex(m[1]), row: Number(m[2]) } : null;
}

/** True when `key` is spelled exactly as cellKey spells `col`, `row`. */
export function isCanonicalKey(key: string, col: number, row: number): boolean {
  return cellKey(col, row) === key;
}

/**
 * The place of a key spelled exactly as cellKey spells it (capital letters, a row number without
 * a leading zero, row 0 included), else null. Runs without building a string: every key of a
 * large sheet passes through it.
 */
export function parseCanonicalKey(key: string): KeyPlace | null {
  let i = 0;
  let col = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 65 || c > 90) break;
    col = col * 26 + (c - 64);
  }
  const digits = key.length - i;
  if (i === 0 || digits === 0) return null;
  if (digits > 15) {
    // Past exact integers the written row must match how the number prints.
    const p = parseCellKey(key);
    return p && isCanonicalKey(key, p.col, p.row) ? p : null;
  }
  if (key.charCodeAt(i) === 48 && digits > 1) return null;
  let row = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 48 || c > 57) return null;
    row = row * 10 + (c - 48);
  }
  return { col: col - 1, row };
}

/**
 * The place of a key of capital letters then digits (leading zeros and row 0 included) when its
 * column and row lie within the bounds of any sheet, else null. Gives up as soon as either
 * passes them, however long the key.
 */
export function parseKeyWithinLimits(key: string): KeyPlace | null {
  let i = 0;
  let col = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 65 || c > 90) break;
    col = col * 26 + (c - 64);
    if (col > MAX_SHEET_COLS) return null;
  }
  if (i === 0 || i === key.length) return null;
  let row = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 48 || c > 57) return null;
    row = row * 10 + (c - 48);
    if (row > MAX_SHEET_ROWS) return null;
  }
  return { col: col - 1, row };
}

/**
 * A key's place packed in one number, (column × 2^32 + row), for capital letters then digits
 * (leading zeros and row 0 included), at most 4 letters and 9 digits; else -1. Builds no object:
 * the formula engine reads every range corner through it.
 */
export function packedKeyPlace(key: string): number {
  let i = 0;
  let col = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 65 || c > 90) break;
    col = col * 26 + (c - 64);
  }
  const digits = key.length - i;
  if (i === 0 || i > 4 || digits === 0 || digits > 9) return -1;
  let row = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 48 || c > 57) return -1;
    row = row * 10 + (c - 48);
  }
  return (col - 1) * 2 ** 32 + row;
}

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
