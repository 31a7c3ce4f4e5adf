import { describe, expect, it } from 'vitest';
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from '../documents/sheet/sheetLimits';
import { openSheetBody, savedSheetBody } from './sheetBody';

describe('a body read from a file', () => {
  it.each<[string, unknown, object]>([
    ['nothing at all gets the default grid', null, { cols: 6, rows: 24 }],
    ['counts follow the size lists', { colWidths: [50, 60], rowHeights: [20] }, { cols: 2, rows: 1, colWidths: [50, 60], rowHeights: [20] }],
    ['short size lists are filled with the defaults', { cols: 3, rows: 2, colWidths: [50], rowHeights: [] }, { colWidths: [50, 116, 116], rowHeights: [30, 30] }],
    ['long size lists are cut to the counts', { cols: 1, rows: 1, colWidths: [50, 60], rowHeights: [20, 21] }, { colWidths: [50], rowHeights: [20] }],
    ['bad sizes become defaults', { cols: 2, rows: 1, colWidths: ['x', -4], rowHeights: [null] }, { colWidths: [116, 116], rowHeights: [30] }],
    ['absurd counts are cut', { cols: 1e12, rows: 5e9 }, { cols: MAX_SHEET_COLS, rows: MAX_SHEET_ROWS }],
    ['only non-empty texts are cells', { cells: { A1: 'x', A2: '', A3: 5, A4: { a: 1 } } }, { cells: { A1: 'x' } }],
    ['only known format members stay', { fmts: { A1: { bold: 'yes', align: 'middle', num: '0%', color: '#f00', x: 1 }, A2: { bold: false } } }, { fmts: { A1: { color: '#f00', num: '0%' } } }],
  ])('%s', (_, raw, expected) => {
    expect(openSheetBody(raw)).toMatchObject(expected);
  });
});

describe('format colours read from a file', () => {
  it.each<[string, unknown, boolean]>([
    ['a fill that fetches an address', 'url(http://127.0.0.1:9/x)', false],
    ['a colour that closes its declaration', 'red;background:url(http://127.0.0.1:9/x)', false],
    ['an image function', 'image-set("http://127.0.0.1:9/x" 1x)', false],
    ['a block opener', 'red}body{background:red', false],
    ['a number', 5, false],
    ['short hex', '#f00', true],
    ['long hex', '#FFEEDD', true],
    ['a colour function as written', 'rgb(10, 20, 30)', true],
    ['a named colour', 'rebeccapurple', true],
  ])('%s', (_, value, kept) => {
    const body = openSheetBody({ cols: 1, rows: 1, fmts: { A1: { bold: true, bg: value, color: value } } });
    expect(body.fmts!.A1).toEqual(kept ? { bold: true, bg: value, color: value } : { bold: true });
  });

  it('writes checked values back byte for byte', () => {
    const raw = { cols: 1, rows: 1, colWidths: [116], rowHeights: [30], cells: {}, fmts: { A1: { bg: 'rgb(1,2, 3)', color: '#AbC' } } };
    expect(JSON.stringify(savedSheetBody(openSheetBody(raw)))).toBe(JSON.stringify(raw));
  });

  it('reads a size no grid could show as the default', () => {
    expect(openSheetBody({ cols: 2, rows: 1, colWidths: [1e300, 9000], rowHeights: [1e9] })).toMatchObject({ colWidths: [116, 9000], rowHeights: [30] });
  });
});

describe('the body a save writes', () => {
  it('has its members in order, no empty texts, and fmts only when the body has them', () => {
    const body = { fmts: { A1: {} }, cells: { A1: 'x', B1: '' }, rowHeights: [30], colWidths: [116], rows: 1, cols: 1 };
    expect(JSON.stringify(savedSheetBody(body))).toBe('{"cols":1,"rows":1,"colWidths":[116],"rowHeights":[30],"cells":{"A1":"x"},"fmts":{}}');
    expect(savedSheetBody({ cols: 1, rows: 1, colWidths: [1], rowHeights: [1], cells: {} })).not.toHaveProperty('fmts');
  });
});
