import { describe, expect, it } from 'vitest';
import { cellKey, columnIndex, columnName, gridKey, parseCanonicalKey, parseCellKey, parseKeyWithinLimits } from './cellKeys';
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from './sheetLimits';

describe('column names', () => {
  it.each([
    [0, 'A'],
    [25, 'Z'],
    [26, 'AA'],
    [27, 'AB'],
    [51, 'AZ'],
    [52, 'BA'],
    [701, 'ZZ'],
    [702, 'AAA'],
    [MAX_SHEET_COLS - 1, 'ZZZ'],
  ])('%d is %s and back', (index, name) => {
    expect(columnName(index)).toBe(name);
    expect(columnIndex(name)).toBe(index);
    expect(columnIndex(name.toLowerCase())).toBe(index);
  });
});

describe('reading a key', () => {
  const at = (col: number, row: number) => ({ col, row });
  // Formulas read letters of either case; the grid, the ranges and the row moves read only keys
  // spelled as it spells them; the used range of an export counts capital letters then digits
  // within the sheet's bounds.
  it.each<[string, ReturnType<typeof at> | null, ReturnType<typeof at> | null, ReturnType<typeof at> | null]>([
    ['A1', at(0, 1), at(0, 1), at(0, 1)],
    ['AB12', at(27, 12), at(27, 12), at(27, 12)],
    ['a1', at(0, 1), null, null],
    ['A01', at(0, 1), null, at(0, 1)],
    ['A0', at(0, 0), at(0, 0), at(0, 0)],
    [`ZZZ${MAX_SHEET_ROWS}`, at(MAX_SHEET_COLS - 1, MAX_SHEET_ROWS), at(MAX_SHEET_COLS - 1, MAX_SHEET_ROWS), at(MAX_SHEET_COLS - 1, MAX_SHEET_ROWS)],
    ['AAAA1', at(MAX_SHEET_COLS, 1), at(MAX_SHEET_COLS, 1), null],
    [`A${MAX_SHEET_ROWS + 1}`, at(0, MAX_SHEET_ROWS + 1), at(0, MAX_SHEET_ROWS + 1), null],
    ['A100000000000000000000', at(0, 1e20), at(0, 1e20), null],
    ['A12345678901234567890', at(0, 12345678901234567000), null, null],
    ['1A', null, null, null],
    ['A', null, null, null],
    ['7', null, null, null],
    ['A1B', null, null, null],
    ['A 1', null, null, null],
    ['', null, null, null],
  ])('%s', (key, loose, canonical, bounded) => {
    expect([parseCellKey(key), parseCanonicalKey(key), parseKeyWithinLimits(key)]).toEqual([loose, canonical, bounded]);
  });
});

describe('naming a cell', () => {
  it.each([
    [0, 0, 'A1'],
    [25, 9, 'Z10'],
    [26, 99, 'AA100'],
    [MAX_SHEET_COLS - 1, MAX_SHEET_ROWS - 1, `ZZZ${MAX_SHEET_ROWS}`],
  ])('grid position %d, %d is %s, read back by every reader', (col, row, key) => {
    expect([gridKey(col, row), cellKey(col, row + 1)]).toEqual([key, key]);
    for (const read of [parseCellKey, parseCanonicalKey, parseKeyWithinLimits]) expect(read(key)).toEqual({ col, row: row + 1 });
  });
});
