import { describe, expect, it } from 'vitest';
import { sheetEvaluator, sheetToCsv, sheetToHtml, type SheetEvaluatorFactory } from './sheetExports';
import { MAX_SHEET_COLS } from './sheet/sheetLimits';
import type { SheetBody } from './types';

const parseHtml = (html: string) => new DOMParser().parseFromString(html, 'text/html').body;

const realEngine: SheetEvaluatorFactory = sheetEvaluator;

/** A stand-in engine: knows a few formulas by their text and counts the sheets it was made for. */
function fakeEngine(values: Record<string, string> = {}) {
  const made: Array<Readonly<Record<string, string>>> = [];
  const asked: string[] = [];
  const factory: SheetEvaluatorFactory = (cells) => {
    made.push(cells);
    return {
      evaluateCell: (raw) => {
        asked.push(raw);
        return values[raw] ?? `<${raw}>`;
      },
    };
  };
  return { factory, made, asked };
}

const sheet = (cells: Record<string, string>, cols = 6, rows = 24): SheetBody => ({
  cols,
  rows,
  colWidths: Array(Math.min(cols, 100)).fill(116),
  rowHeights: Array(Math.min(rows, 100)).fill(30),
  cells,
});

describe('sheetToCsv', () => {
  it('writes the whole width, evaluates formulas and drops trailing empty rows', () => {
    const engine = fakeEngine({ '=1+1': '2' });
    expect(sheetToCsv(sheet({ A1: 'a,b', B2: '=1+1' }), engine.factory)).toBe('"a,b",,,,,\r\n,2,,,,\r\n');
  });

  it('evaluates with the real engine, once for the whole sheet', () => {
    const cells: Record<string, string> = { A1: '1', A2: '=A1*2', A3: '=A2+A1', B1: '=SUM(A1:A3)', C1: '=1/0' };
    let made = 0;
    const counting: SheetEvaluatorFactory = (c) => {
      made++;
      return realEngine(c);
    };
    expect(sheetToCsv(sheet(cells, 3, 3), counting)).toBe('1,6,#ERR\r\n2,,\r\n3,,\r\n');
    expect(made).toBe(1);
    expect(sheetToCsv(sheet(cells, 3, 3))).toBe('1,6,#ERR\r\n2,,\r\n3,,\r\n');
  });

  it.each([
    ['a double quote', 'say "hi"', '"say ""hi"""'],
    ['a comma', 'a,b', '"a,b"'],
    ['a line feed', 'a\nb', '"a\nb"'],
    ['a carriage return', 'a\rb', '"a\rb"'],
    ['nothing to quote', "it's ; fine", "it's ; fine"],
    ['a space before the equals sign', ' =1+1', ' =1+1'],
  ])('a cell with %s', (_name, text, field) => {
    expect(sheetToCsv(sheet({ A1: text }, 1, 1), fakeEngine().factory)).toBe(`${field}\r\n`);
  });

  it('hands the engine every formula that starts with "=", and nothing else', () => {
    const engine = fakeEngine({ '=A1': 'x', '= 2': '2' });
    expect(sheetToCsv(sheet({ A1: '=A1', B1: '= 2', C1: ' =3', D1: 'x=1' }, 4, 1), engine.factory)).toBe('x,2, =3,x=1\r\n');
    expect(engine.asked.sort()).toEqual(['= 2', '=A1']);
    expect(engine.made).toHaveLength(1);
  });

  it.each([
    ['no cells', sheet({})],
    ['only empty texts', sheet({ A1: '', C9: '' })],
    ['a formula that gives the empty text', sheet({ B2: '=""' })],
    ['no columns', sheet({ A1: 'x' }, 0)],
  ])('a sheet with %s gives just CR LF', (_name, body) => {
    expect(sheetToCsv(body, fakeEngine({ '=""': '' }).factory)).toBe('\r\n');
  });

  it('keeps empty rows between filled ones', () => {
    expect(sheetToCsv(sheet({ A1: '1', B3: '3' }, 2, 5), fakeEngine().factory)).toBe('1,\r\n,\r\n,3\r\n');
  });

  it.each([
    ['keys beyond the grid', sheet({ A1: 'a', G1: 'g', A25: 'r', A999999999: 'far' }), 'a,,,,,\r\n'],
    ['keys the grid does not name', sheet({ a1: 'x', A01: 'y', '1A': 'z', A0: 'w', B1: 'b' }, 2, 2), ',b\r\n'],
    ['cell values that are not text', sheet({ A1: 5 as unknown as string, B1: 'b' }, 2, 1), ',b\r\n'],
    ['a huge row and column count', { ...sheet({ B2: 'x' }), rows: 1e15, cols: 1e12 }, `${','.repeat(MAX_SHEET_COLS - 1)}\r\n,x${','.repeat(MAX_SHEET_COLS - 2)}\r\n`],
    ['sizes that are not numbers', { ...sheet({ A1: 'x' }), rows: '9', cols: null }, '\r\n'],
    ['negative and fractional sizes', { ...sheet({ A1: 'x', B1: 'y', A2: 'z' }), rows: 1.9, cols: -3 }, '\r\n'],
    ['fractional sizes rounded down', { ...sheet({ A1: 'x', B1: 'y', A2: 'z' }), rows: 1.9, cols: 2.5 }, 'x,y\r\n'],
    ['cells that are not a map', { ...sheet({}), cells: ['A1'] }, '\r\n'],
  ])('a body with %s stays inside its grid', (_name, body, csv) => {
    expect(sheetToCsv(body, fakeEngine().factory)).toBe(csv);
  });

  it.each([null, undefined, 'text', 7, []])('does not fail on the body %j', (body) => {
    expect(sheetToCsv(body, fakeEngine().factory)).toBe('\r\n');
  });

  it('writes the last column of the widest sheet the grid holds', () => {
    const body = sheet({ A1: 'first', ZZZ1: 'last' }, MAX_SHEET_COLS, 1);
    expect(sheetToCsv(body, fakeEngine().factory)).toBe(`first${','.repeat(MAX_SHEET_COLS - 1)}last\r\n`);
  });
});

describe('sheetToHtml', () => {
  it.each([
    ['an empty sheet', sheet({}), 'Q1 & Q2', '<h1>Q1 &amp; Q2</h1><p></p>'],
    ['only empty texts', sheet({ B2: '' }), 't', '<h1>t</h1><p></p>'],
    [
      'the used range, row 1 in bold, formulas by value',
      sheet({ A1: 'Item', B1: 'Cost', A2: 'Tea', B2: '=2*2', B4: '<b>' }),
      '"T" <x>',
      '<h1>"T" &lt;x&gt;</h1><p><strong>Item  ·  Cost</strong></p><p>Tea  ·  4</p><p>  ·  </p><p>  ·  &lt;b&gt;</p>',
    ],
    ['a single cell away from A1', sheet({ C2: 'x' }), 't', '<h1>t</h1><p><strong>  ·    ·  </strong></p><p>  ·    ·  x</p>'],
    ['a key with a leading zero widens the range only', sheet({ A1: 'a', B03: 'b' }), 't', '<h1>t</h1><p><strong>a  ·  </strong></p><p>  ·  </p><p>  ·  </p>'],
    ['keys beyond the grid', sheet({ A1: 'a', A999999999: 'far', ZZZZZZZZZZZZ1: 'wide' }), 't', '<h1>t</h1><p><strong>a</strong></p>'],
    ['a column past Z', sheet({ AA1: 'z' }, 30, 2), 't', `<h1>t</h1><p><strong>${'  ·  '.repeat(26)}z</strong></p>`],
    [
      'keys past the row and column counts widen the range',
      sheet({ A1: 'a', G1: 'g', A4: 'r' }, 6, 3),
      't',
      `<h1>t</h1><p><strong>a${'  ·  '.repeat(6)}g</strong></p><p>${'  ·  '.repeat(6)}</p><p>${'  ·  '.repeat(6)}</p><p>r${'  ·  '.repeat(6)}</p>`,
    ],
    ['a key of row 0 widens the columns only', sheet({ A1: 'a', C0: 'c' }, 1, 1), 't', '<h1>t</h1><p><strong>a  ·    ·  </strong></p>'],
  ])('%s', (_name, body, title, html) => {
    expect(sheetToHtml(body, title, fakeEngine({ '=2*2': '4' }).factory)).toBe(html);
  });

  it('reads back in the DOM as the title and a paragraph of values per row of the used range', () => {
    const cells = { A1: '<b>x</b>', B1: 'a & b', A2: '&amp;', B2: '</p><p>', C3: '<!-- c', A3: '"q" \'r\'' };
    const doc = parseHtml(sheetToHtml(sheet(cells, 2, 2), '<T> & "U"', fakeEngine().factory));
    expect(doc.querySelector('h1')!.textContent).toBe('<T> & "U"');
    const rows = [...doc.querySelectorAll('p')].map((p) => p.textContent!.split('  ·  '));
    expect(rows).toEqual([['<b>x</b>', 'a & b', ''], ['&amp;', '</p><p>', ''], ['"q" \'r\'', '', '<!-- c']]);
    expect(doc.querySelector('p')!.firstElementChild!.localName).toBe('strong');
    expect(doc.querySelectorAll('body > *')).toHaveLength(4);
  });

  it('evaluates the whole sheet once with the real engine', () => {
    let made = 0;
    const counting: SheetEvaluatorFactory = (c) => {
      made++;
      return realEngine(c);
    };
    const body = sheet({ A1: '=B1+1', B1: '=C1*2', C1: '3', A2: '=CONCAT(A1,"!")' });
    expect(sheetToHtml(body, 'S', counting)).toBe('<h1>S</h1><p><strong>7  ·  6  ·  3</strong></p><p>7!  ·    ·  </p>');
    expect(made).toBe(1);
  });
});

