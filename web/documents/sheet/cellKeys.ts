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

// The forms of key that readKey takes, as flags; with none, capital letters then digits
// (leading zeros and row 0 included).
/** Small letters too, of any row length: what a formula reads as a reference. */
export const ANY_CASE = 1;
/** Spelled as cellKey spells it: no leading zero in a row number of two or more digits. */
export const CANONICAL = 2;
/** Within the bounds of any sheet; gives up as soon as the column or row passes them. */
export const WITHIN_LIMITS = 4;
/** At most 4 letters and 9 digits, so that the place packs into one number. */
export const PACKABLE = 8;

/** Where readKey leaves the column (zero-based) and row it read. */
export const keyRead = { col: 0, row: 0 };

/**
 * Reads a key of the form `form` (flags above) into keyRead; false for any other key. Builds
 * nothing: every key of a large sheet passes through here.
 */
export function readKey(key: string, form: number): boolean {
  const limits = (form & WITHIN_LIMITS) !== 0;
  let i = 0;
  let col = 0;
  for (; i < key.length; i++) {
    let c = key.charCodeAt(i);
    if (c >= 97 && c <= 122 && (form & ANY_CASE) !== 0) c -= 32;
    else if (c < 65 || c > 90) break;
    col = col * 26 + (c - 64);
    if (limits && col > MAX_SHEET_COLS) return false;
  }
  const digits = key.length - i;
  if (i === 0 || digits === 0) return false;
  if ((form & PACKABLE) !== 0 && (i > 4 || digits > 9)) return false;
  if ((form & CANONICAL) !== 0 && digits > 1 && key.charCodeAt(i) === 48) return false;
  if (digits > 15 && !limits) {
    // Past exact integers the row is the number as written, and a canonical key must print so.
    const start = i;
    for (; i < key.length; i++) {
      const c = key.charCodeAt(i);
      if (c < 48 || c > 57) return false;
    }
    const row = Number(key.slice(start));
    if ((form & CANONICAL) !== 0 && !isCanonicalKey(key, col - 1, row)) return false;
    keyRead.col = col - 1;
    keyRead.row = row;
    return true;
  }
  let row = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 48 || c > 57) return false;
    row = row * 10 + (c - 48);
    if (limits && row > MAX_SHEET_ROWS) return false;
  }
  keyRead.col = col - 1;
  keyRead.row = row;
  return true;
}

const placeRead = (): KeyPlace => ({ col: keyRead.col, row: keyRead.row });

/** The place of a key written as letters (either case) then digits, leading zeros included. */
export function parseCellKey(key: string): KeyPlace | null {
  return readKey(key, ANY_CASE) ? placeRead() : null;
}

/** True when `key` is spelled exactly as cellKey spells `col`, `row`. */
export function isCanonicalKey(key: string, col: number, row: number): boolean {
  return cellKey(col, row) === key;
}

/**
 * The place of a key spelled exactly as cellKey spells it (capital letters, a row number without
 * a leading zero, row 0 included), else null.
 */
export function parseCanonicalKey(key: string): KeyPlace | null {
  return readKey(key, CANONICAL) ? placeRead() : null;
}

/**
 * The place of a key of capital letters then digits (leading zeros and row 0 included) when its
 * column and row lie within the bounds of any sheet, else null. Gives up as soon as either
 * passes them, however long the key.
 */
export function parseKeyWithinLimits(key: string): KeyPlace | null {
  return readKey(key, WITHIN_LIMITS) ? placeRead() : null;
}

/**
 * A key's place packed in one number, (column × 2^32 + row), for capital letters then digits
 * (leading zeros and row 0 included), at most 4 letters and 9 digits; else -1. Builds no object:
 * the formula engine reads every range corner through it.
 */
export function packedKeyPlace(key: string): number {
  return readKey(key, PACKABLE) ? keyRead.col * 2 ** 32 + keyRead.row : -1;
}

/** Rows per column in a packed place: more than any sheet has. */
export const PLACE_ROWS = 2 ** 20;

/**
 * A cell's place packed in one number, column × PLACE_ROWS + row, for a key spelled as cellKey
 * spells it (capital letters, a row without a leading zero) within the bounds of any sheet;
 * -1 for any other key. Two keys have the same place only when they are the same key.
 */
export function placeOf(key: string): number {
  return readKey(key, CANONICAL | WITHIN_LIMITS) ? keyRead.col * PLACE_ROWS + keyRead.row : -1;
}
