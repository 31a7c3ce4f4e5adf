// The one key reader (readKey) against the six readers it replaced, kept here as they were:
// on every key, each form reads what its old reader read.
import { describe, expect, it } from 'vitest';
import {
  CANONICAL,
  columnIndex,
  isCanonicalKey,
  keyRead,
  packedKeyPlace,
  parseCanonicalKey,
  parseCellKey,
  parseKeyWithinLimits,
  placeOf,
  PLACE_ROWS,
  readKey,
  type KeyPlace,
} from './cellKeys';
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from './sheetLimits';

const KEY = /^([A-Za-z]+)([0-9]+)$/;
const oldRead = { col: 0, row: 0 };

function oldParseCellKey(key: string): KeyPlace | null {
  const m = KEY.exec(key);
  return m ? { col: columnIndex(m[1]), row: Number(m[2]) } : null;
}


function oldParseCanonicalKey(key: string): KeyPlace | null {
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
    const p = oldParseCellKey(key);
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


function oldParseKeyWithinLimits(key: string): KeyPlace | null {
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


function oldPackedKeyPlace(key: string): number {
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


function oldPlaceOf(key: string): number {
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

function oldReadKey(key: string): boolean {
  let i = 0;
  let col = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 65 || c > 90) break;
    col = col * 26 + (c - 64);
  }
  const digits = key.length - i;
  if (i === 0 || digits === 0) return false;
  if (digits > 15) {
    const p = oldParseCanonicalKey(key);
    if (!p) return false;
    oldRead.col = p.col;
    oldRead.row = p.row;
    return true;
  }
  if (key.charCodeAt(i) === 48 && digits > 1) return false;
  let row = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 48 || c > 57) return false;
    row = row * 10 + (c - 48);
  }
  oldRead.col = col - 1;
  oldRead.row = row;
  return true;
}


/** xorshift32: the same keys on every run. */
function random(seed: number): () => number {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5;
    s >>>= 0;
    return s / 2 ** 32;
  };
}

/** Keys near every edge the readers draw: case, leading zeros, lengths, the sheet's bounds. */
function keys(n: number, seed: number): string[] {
  const next = random(seed);
  const pick = <T,>(list: readonly T[]) => list[Math.floor(next() * list.length)];
  const letters = (count: number) =>
    Array.from({ length: count }, () => (next() < 0.15 ? pick([...'abcxyz']) : pick([...'ABCDEFXYZ']))).join('');
  const digits = (count: number) => Array.from({ length: count }, () => (next() < 0.2 ? '0' : pick([...'0123456789']))).join('');
  const out: string[] = ['', 'A', '1', 'A0', 'A00', 'a1', 'ZZZ1', 'ZZZ0001', 'ABC1', `A${MAX_SHEET_ROWS}`, `A${MAX_SHEET_ROWS + 1}`];
  for (let i = 0; i < n; i++) {
    const parts = [letters(pick([0, 1, 1, 2, 3, 4, 5, 12])), digits(pick([0, 1, 2, 3, 7, 9, 10, 15, 16, 17, 22]))];
    if (next() < 0.05) parts.push(pick([' ', 'A', '-', '.', '\u00e9']));
    if (next() < 0.05) parts.unshift(pick(['$', ' ', '1']));
    out.push(parts.join(''));
  }
  out.push('XFD1', 'ZZZA1', `${'A'.repeat(20)}1`, `A${'9'.repeat(20)}`, `A1${'0'.repeat(16)}`);
  return out;
}

const read = (form: number) => (key: string): KeyPlace | null => (readKey(key, form) ? { col: keyRead.col, row: keyRead.row } : null);
const oldReadInColumns = (key: string): KeyPlace | null => (oldReadKey(key) ? { col: oldRead.col, row: oldRead.row } : null);

describe('the one key reader', () => {
  const readers: [string, (key: string) => unknown, (key: string) => unknown][] = [
    ['parseCellKey', parseCellKey, oldParseCellKey],
    ['parseCanonicalKey', parseCanonicalKey, oldParseCanonicalKey],
    ['parseKeyWithinLimits', parseKeyWithinLimits, oldParseKeyWithinLimits],
    ['packedKeyPlace', packedKeyPlace, oldPackedKeyPlace],
    ['placeOf', placeOf, oldPlaceOf],
    ['the column index', read(CANONICAL), oldReadInColumns],
  ];
  for (const [name, now, before] of readers) {
    it(`reads every key as ${name} did`, () => {
      const differ = keys(20_000, name.length * 7919).filter((key) => JSON.stringify(now(key)) !== JSON.stringify(before(key)));
      expect(differ.slice(0, 5).map((key) => [key, now(key), before(key)])).toEqual([]);
    });
  }
});
