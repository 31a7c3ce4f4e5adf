import { describe, expect, it } from 'vitest';
import type { SheetBody } from '../documents/types';
import { columnName } from '../documents/sheet/cellKeys';
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from '../documents/sheet/sheetLimits';
import { MAX_CELL_CHARS, MAX_SHEET_CELLS, TooLargeEdit } from '../documents/openLimits';
import * as ops from './ops';

function sheet(cols: number, rows: number, cells: Record<string, string>, fmts?: SheetBody['fmts']): SheetBody {
  const body: SheetBody = { cols, rows, colWidths: Array(cols).fill(100), rowHeights: Array(rows).fill(20), cells };
  if (fmts) body.fmts = fmts;
  return body;
}

describe('appending', () => {
  it('a row: one more, 30 px high and empty', () => {
    const before = sheet(2, 24, { A1: 'x' });
    const after = ops.addRow(before);
    expect([after.rows, after.rowHeights.length, after.rowHeights[24], after.cells]).toEqual([25, 25, 30, { A1: 'x' }]);
    expect(before.rows).toBe(24);
  });
  it('a column: one more, 116 px wide', () => {
    const after = ops.addCol(sheet(2, 2, {}));
    expect([after.cols, after.colWidths]).toEqual([3, [100, 100, 116]]);
  });
});

describe('at the sheet limits', () => {
  const wide = sheet(MAX_SHEET_COLS, 1, { [`${columnName(MAX_SHEET_COLS - 1)}1`]: 'last' });
  const tall = sheet(1, MAX_SHEET_ROWS, { [`A${MAX_SHEET_ROWS}`]: 'last' });
  it.each<[string, () => SheetBody, SheetBody]>([
    ['add a column', () => ops.addCol(wide), wide],
    ['insert a column', () => ops.insertColLeft(wide, 0), wide],
    ['add a row', () => ops.addRow(tall), tall],
    ['insert a row', () => ops.insertRowAbove(tall, 0), tall],
  ])('%s changes nothing, so the last one keeps its cells', (_, run, before) => {
    expect(run()).toBe(before);
  });

  it.each<[string, SheetBody, 'rows' | 'cols', string | null]>([
    ['a row at the last row', tall, 'rows', TooLargeEdit.rows],
    ['a column at the last column', wide, 'cols', TooLargeEdit.cols],
    ['a column beside the last row', tall, 'cols', null],
    ['a row one short of the last', sheet(1, MAX_SHEET_ROWS - 1, {}), 'rows', null],
  ])('%s: refused with its reason or taken', (_, body, along, reason) => {
    expect(ops.growthRefusal(body, along)).toBe(reason);
  });
});

describe('cell edits past what a sheet file may hold', () => {
  const cells = { A1: '1', A2: '2' };
  it.each<[string, number, string, string, string | null]>([
    ['a cell at the longest text', 2, 'A1', 'x'.repeat(MAX_CELL_CHARS), null],
    ['a cell one character longer', 2, 'A1', 'x'.repeat(MAX_CELL_CHARS + 1), TooLargeEdit.cell],
    ['a new cell in a full sheet', MAX_SHEET_CELLS, 'B1', '2', TooLargeEdit.cells],
    ['a filled cell changed in a full sheet', MAX_SHEET_CELLS, 'A1', '3', null],
    ['a cell emptied in a full sheet', MAX_SHEET_CELLS, 'A2', '', null],
    ['a new cell in a sheet one short of full', MAX_SHEET_CELLS - 1, 'B1', '2', null],
  ])('%s', (_, filled, key, text, reason) => {
    expect(ops.cellEditRefusal(cells, key, text, () => filled)).toBe(reason);
  });
});

describe('moving keys', () => {
  it.each<[string, (b: SheetBody) => SheetBody | null, SheetBody, Partial<SheetBody> | null]>([
    [
      'insert a row at A1 moves everything down',
      (b) => ops.insertRowAbove(b, 0),
      sheet(2, 3, { A1: 't', B2: '=A2*2', A3: '5' }, { A1: { bold: true } }),
      { rows: 4, rowHeights: [30, 20, 20, 20], cells: { A2: 't', B3: '=A2*2', A4: '5' }, fmts: { A2: { bold: true } } },
    ],
    [
      'insert a row above row 2 leaves row 1 and keeps formula texts',
      (b) => ops.insertRowAbove(b, 1),
      sheet(2, 3, { A1: 'h', A2: '5', B3: '=A2*2', x: 'odd' }),
      { rows: 4, cells: { A1: 'h', A3: '5', B4: '=A2*2', x: 'odd' } },
    ],
    [
      'insert a column at B moves Z to AA and AA to AB',
      (b) => ops.insertColLeft(b, 1),
      sheet(27, 1, { A1: 'a', B1: 'b', Z1: 'z', AA1: 'aa' }),
      { cols: 28, cells: { A1: 'a', C1: 'b', AA1: 'z', AB1: 'aa' } },
    ],
    [
      'delete row 3 drops it and moves the rest up',
      (b) => ops.deleteRow(b, 2),
      sheet(1, 5, { A1: '1', A3: 'gone', A4: '4', A5: '5', a3: 'odd' }, { A3: { italic: true }, A4: { bold: true } }),
      { rows: 4, cells: { A1: '1', A3: '4', A4: '5' }, fmts: { A3: { bold: true } } },
    ],
    [
      'delete column B',
      (b) => ops.deleteCol(b, 1),
      sheet(3, 1, { A1: 'a', B1: 'b', C1: 'c' }),
      { cols: 2, colWidths: [100, 100], cells: { A1: 'a', B1: 'c' } },
    ],
    [
      'insert a row keeps a key with a leading zero where it is, so it cannot land on a cell',
      (b) => ops.insertRowAbove(b, 0),
      sheet(1, 2, { A1: 'shown', A01: 'odd' }),
      { cells: { A2: 'shown', A01: 'odd' } },
    ],
    [
      'sorting leaves a key with a leading zero alone',
      (b) => ops.sortCol(b, 0, 'asc', false),
      sheet(1, 2, { A1: 'b', A2: 'a', A01: 'odd' }),
      { cells: { A1: 'a', A2: 'b', A01: 'odd' } },
    ],
    ['delete the only row does nothing', (b) => ops.deleteRow(b, 0), sheet(2, 1, { A1: 'x' }), null],
    ['delete the only column does nothing', (b) => ops.deleteCol(b, 0), sheet(1, 3, { A1: 'x' }), null],
  ])('%s', (_, op, before, expected) => {
    const after = op(before);
    if (expected === null) expect(after).toBeNull();
    else expect(after).toMatchObject(expected);
  });
});

describe('sorting by a column', () => {
  const column = (b: SheetBody) => Array.from({ length: b.rows }, (_, i) => b.cells[`A${i + 1}`] ?? '');
  it.each<[string, string[], string, boolean, string[]]>([
    ['numbers ascending, empty last', ['10', '9', '', '100'], 'asc', false, ['9', '10', '100', '']],
    ['numbers descending, empty still last', ['10', '9', '', '100'], 'desc', false, ['100', '10', '9', '']],
    ['a text among numbers sorts all as text', ['b', '10', 'a'], 'asc', false, ['10', 'a', 'b']],
    ['padded and hex numbers count as numbers', [' 5 ', '0x10', '7'], 'asc', false, [' 5 ', '7', '0x10']],
    ['formulas by their text', ['=B1', '=A9', '=A10'], 'asc', false, ['=A10', '=A9', '=B1']],
    ['any other direction is descending', ['1', '3', '2'], 'down', false, ['3', '2', '1']],
    ['the header row stays with a header preset', ['Name', 'b', 'a'], 'asc', true, ['Name', 'a', 'b']],
    ['row 1 is sorted on a blank sheet', ['Name', 'b', 'a'], 'asc', false, ['a', 'b', 'Name']],
  ])('%s', (_, values, dir, header, sorted) => {
    const cells: Record<string, string> = {};
    values.forEach((v, i) => v !== '' && (cells[`A${i + 1}`] = v));
    expect(column(ops.sortCol(sheet(1, values.length, cells), 0, dir, header))).toEqual(sorted);
  });

  it('is stable and moves whole rows with their formats, sizes staying', () => {
    const before = sheet(2, 4, { A1: '2', B1: 'first', A2: '1', B2: 'x', A3: '2', B3: 'second', A4: '1', B4: 'y' }, { B3: { bold: true } });
    before.rowHeights = [20, 21, 22, 23];
    const after = ops.sortCol(before, 0, 'asc', false);
    expect([1, 2, 3, 4].map((r) => after.cells[`B${r}`])).toEqual(['x', 'y', 'first', 'second']);
    expect(after.fmts).toEqual({ B4: { bold: true } });
    expect(after.rowHeights).toEqual([20, 21, 22, 23]);
  });
});

describe('the grid stays whole through any sequence of operations', () => {
  function random(seed: number) {
    let s = seed;
    return () => ((s = (s * 1103515245 + 12345) >>> 0) / 2 ** 32);
  }
  it.each(Array.from({ length: 40 }, (_, i) => i + 1))('sequence %d', (seed) => {
    const r = random(seed);
    let body = sheet(3, 3, { A1: 'a', C3: 'c', B2: '=A1' }, { C3: { bold: true } });
    let active: ops.CellPos = { col: 2, row: 2 };
    for (let step = 0; step < 60; step++) {
      const pick = Math.floor(r() * 9);
      const next = [
        () => ops.addRow(body),
        () => ops.addCol(body),
        () => ops.insertRowAbove(body, active.row),
        () => ops.insertColLeft(body, active.col),
        () => ops.deleteRow(body, active.row),
        () => ops.deleteCol(body, active.col),
        () => ops.sortCol(body, active.col, r() < 0.5 ? 'asc' : 'desc', false),
        () => ops.deleteRow(body, body.rows - 1),
        () => ops.deleteCol(body, body.cols - 1),
      ][pick]();
      if (pick >= 7) active = { col: body.cols - 1, row: body.rows - 1 };
      if (next) body = next;
      active = ops.clampPos(pick >= 7 ? { col: active.col, row: active.row } : active, body);
      if (r() < 0.3) body = { ...body, cells: { ...body.cells, [`${String.fromCharCode(65 + active.col)}${active.row + 1}`]: 'v' } };
      expect(body.colWidths).toHaveLength(body.cols);
      expect(body.rowHeights).toHaveLength(body.rows);
      expect(active.col).toBeLessThan(body.cols);
      expect(active.row).toBeLessThan(body.rows);
      for (const key of [...Object.keys(body.cells), ...Object.keys(body.fmts ?? {})]) {
        const m = /^([A-Z]+)([0-9]+)$/.exec(key)!;
        expect(m[1].charCodeAt(0) - 65, key).toBeLessThan(body.cols);
        expect(Number(m[2]), key).toBeLessThanOrEqual(body.rows);
      }
    }
  });
});
