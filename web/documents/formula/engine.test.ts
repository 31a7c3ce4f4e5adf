import { describe, expect, it } from 'vitest';
import { evaluateCell, FormulaEngine, isFormula, sheetView } from './engine';
import { evaluateFormula } from './evaluate';

type Cells = Record<string, string>;

/** What `raw` shows on a sheet of `cells`, checked to be the same through both kinds of source. */
function shows(raw: string, cells: Cells = {}): string {
  const sparse = evaluateCell(raw, sheetView(cells));
  const plain = evaluateCell(raw, (k) => (Object.prototype.hasOwnProperty.call(cells, k) ? cells[k] : ''));
  expect(plain).toBe(sparse);
  return sparse;
}

describe('formulas without references', () => {
  it.each([
    // missing operands, stray tokens and left-overs
    ['=', '0'],
    ['=+5', '0'],
    ['=5+', '5'],
    ['=-', '0'],
    ['==1', '0'],
    ['=2 3', '2'],
    ['=1e5', '1'],
    ['=)1', '0'],
    ['=(1+2', '3'],
    ['=5%', '5'],
    ['=1,2', '1'],
    // precedence and associativity
    ['=1+2*3', '7'],
    ['=(1+2)*3', '9'],
    ['=10-4-3', '3'],
    ['=24/4/2', '3'],
    ['=2^3^2', '64'],
    ['=-2^2', '4'],
    ['=2^-1', '0.5'],
    ['=--3', '3'],
    ['=2*-3', '-6'],
    ['=1-2^2', '-3'],
    ['=1<2+3', '1'],
    ['=3>2>1', '0'],
    ['=1+1=2', '1'],
    // comparisons
    ['=2<=2', '1'],
    ['=3>=4', '0'],
    ['=1<"a"', '0'],
    ['="a">=1', '0'],
    ['="a"="a"', '1'],
    ['="a"="A"', '0'],
    ['="5"=5', '1'],
    ['=""=0', '1'],
    ['=1<>2', '0'],
    // texts and non-finite results
    ['="abc"', 'abc'],
    ['=""', ''],
    ['="unterminated', 'unterminated'],
    ['="a"+1', '#ERR'],
    ['="5"+1', '6'],
    ['=" 0x10 "+0', '16'],
    ['=1/0', '#ERR'],
    ['=0/0', '#ERR'],
    ['=-1/0', '#ERR'],
    ['=(-8)^(1/3)', '#ERR'],
    ['=TRUE', 'TRUE'],
    ['=..5', '#ERR'],
    // number formatting
    ['=0.1+0.2', '0.3'],
    ['=1/3', '0.333333'],
    ['=2/3', '0.666667'],
    ['=0-0', '0'],
    ['=-0', '0'],
    ['=10^21', '1e+21'],
    ['=10^20', '100000000000000000000'],
    ['=1/10000000', '0'],
    ['=0.0000005', '0.000001'],
    ['=1.5', '1.5'],
    // leading white space
    [' =1+1', '2'],
    ['\t\n =1+1 ', '2'],
    ['1+1', '1+1'],
    ['', ''],
    ['x=1', 'x=1'],
  ])('%j shows %j', (raw, text) => {
    expect(shows(raw)).toBe(text);
  });
});

describe('functions', () => {
  const sheet: Cells = { A1: 'x', A2: '5' };
  it.each([
    ['=SUM()', '0'],
    ['=PRODUCT()', '1'],
    ['=AVERAGE()', '0'],
    ['=AVG()', '0'],
    ['=MIN()', '0'],
    ['=MAX()', '0'],
    ['=COUNT()', '0'],
    ['=COUNTA()', '0'],
    ['=AND()', '1'],
    ['=OR()', '0'],
    ['=NOT()', '1'],
    ['=ABS()', '#ERR'],
    ['=ROUND()', '#ERR'],
    ['=IF(1)', ''],
    ['=IF(0,1)', ''],
    ['=CONCAT()', ''],
    ['=LEN()', '0'],
    ['=UPPER()', ''],
    ['=LOWER()', ''],
    ['=SUM(1,2', '3'],
    ['=SUM(1,,2)', '1'],
    ['=SUM(1,)', '1'],
    ['=SUM(A1:', '0'],
    ['=SUM(1,"2","x","3y")', '6'],
    ['=SUM(A1:A3)', '5'],
    ['=SUM(A3:A1)', '5'],
    ['=sum(a1:a3)', '5'],
    ['=SUM (A1:A3)', 'SUM'],
    ['=FOO(1)', 'FOO'],
    ['=SUM(A1:B2+1)', '6'],
    ['=SUM(A1:5)', '0'],
    ['=COUNT(A1:5)', '0'],
    ['=COUNT(A1:"a3")', '3'],
    ['=COUNT(A1:A3)', '3'],
    ['=COUNTA(A1:A3)', '1'],
    ['=AVERAGE(A1:A3)', '1.666667'],
    ['=AVG(A1:A3)', '1.666667'],
    ['=MIN(A1:A3)', '0'],
    ['=MAX(A1:A3)', '5'],
    ['=PRODUCT(A1:A3)', '0'],
    ['=PRODUCT(A2:A2,4)', '20'],
    ['=MIN(1,0/0)', '#ERR'],
    ['=MAX(-1,-5)', '-1'],
    ['=MIN(3,"2")', '2'],
    ['=COUNT(1,"a","2")', '2'],
    ['=COUNT(0/0)', '1'],
    ['=COUNTA(1,"","a")', '2'],
    ['=COUNTA(0)', '1'],
    ['=ROUND(2.5)', '3'],
    ['=ROUND(-2.5)', '-2'],
    ['=ROUND(3.14159,2)', '3.14'],
    ['=ROUND(1234,-2)', '1200'],
    ['=ROUND("2.4")', '2'],
    ['=ROUND("x")', '#ERR'],
    ['=ABS(-3)', '3'],
    ['=ABS("-3")', '3'],
    ['=ABS(A1:A3)', '#ERR'],
    ['=ABS(A2:A2)', '5'],
    ['=IF(FALSE,1,2)', '1'],
    ['=IF("0",1,2)', '1'],
    ['=IF("",1,2)', '2'],
    ['=IF(0/0,1,2)', '2'],
    ['=IF(A1:A3,1,2)', '1'],
    ['=AND(1,"a")', '1'],
    ['=AND(1,0)', '0'],
    ['=OR(0,"")', '0'],
    ['=OR(0,A1:A1)', '1'],
    ['=NOT(0)', '1'],
    ['=NOT("x")', '0'],
    ['=CONCAT("a",1,2)', 'a12'],
    ['=CONCAT(1/3)', '0.3333333333333333'],
    ['=CONCAT(A1:A3)', '0,5,0'],
    ['=LEN("héllo")', '5'],
    ['=LEN("😀")', '2'],
    ['=LEN(1/4)', '4'],
    ['=UPPER("straße")', 'STRASSE'],
    ['=LOWER("ÀB")', 'àb'],
    ['=UPPER(A1)', 'X'],
    ['=IF(1,A1:A2)', '0,5'],
    ['=IF(1,A1:A2)+1', '#ERR'],
    ['=SUM(IF(1,A1:A3),1)', '6'],
    ['=ROUND(2.5,0,9)', '3'],
  ])('%j shows %j', (raw, text) => {
    expect(shows(raw, sheet)).toBe(text);
  });
});

describe('references', () => {
  it.each<[string, Cells, string]>([
    ['=A1', {}, ''],
    ['=A1=0', {}, '1'],
    ['=A1+1', {}, '1'],
    ['=a1*2', { A1: '4' }, '8'],
    ['=A1+1', { A1: '12abc' }, '13'],
    ['=LEN(A1)', { A1: '12abc' }, '2'],
    ['=A1+1', { A1: 'abc' }, '#ERR'],
    ['=A1', { A1: 'abc' }, 'abc'],
    ['=A1', { A1: ' 7 ' }, '7'],
    ['=A1*3', { A1: '=1/3' }, '0.999999'],
    ['=A1', { A1: '=1/0' }, '#ERR'],
    ['=A1+1', { A1: '=1/0' }, '#ERR'],
    ['=SUM(A1:A2)', { A1: '=1/0', A2: '2' }, '2'],
    ['=A1', { A1: '="x"' }, 'x'],
    ['=B1', { B1: '=A1+1', A1: '=2*3' }, '7'],
    ['=A1<B1', { A1: '1', B1: '2' }, '1'],
    ['=A1<>B1', { A1: '-1', B1: '5' }, '1'],
    ['=LOG10(100)', { LOG10: '3' }, '3'],
    ['=SUM(B3:A1)', { A1: '1', A2: '2', A3: '3', B1: '10', B2: '20', B3: '30' }, '66'],
    ['=COUNT(B3:A1)', {}, '6'],
    ['=A1:B2', { A1: '4', B2: '5' }, '4'],
    ['=CONCAT(A1:B2)', { A1: '1', B2: '2', A3: '9' }, '1,0,0,2'],
    ['=CONCAT(A1:A3)', { A1: 'Infinity', A2: '-0', A3: '1e999' }, 'Infinity,0,Infinity'],
    ['=SUM(A1:A2)', { A1: '  ', A2: '3' }, '3'],
    ['=A01', { A01: '5', A1: '6' }, '5'],
    ['=SUM(A01:A1)', { A01: '5', A1: '6' }, '6'],
  ])('%j over %j shows %j', (raw, cells, text) => {
    expect(shows(raw, cells)).toBe(text);
  });

  it('a range counts A1, A2, B1, B2 in column order', () => {
    expect(shows('=CONCAT(B2:A1)', { A1: '1', A2: '2', B1: '3', B2: '4' })).toBe('1,2,3,4');
  });

  // The cell below is compiled after the one above, whose shape it is tried against first.
  it.each<[string, string]>([
    ['=C1+1', '=C2+1'],
    ['=C1+1', '=C2+12'],
    ['=C1&"x"', '=C2&"y"'],
    ['=C1&"C1"', '=C2&"C2"'],
    ['=C1+C1', '=C2+D2'],
    ['=C1', '=C2+1'],
    ['=C1+1', '=C2'],
    ['=SUM(C1:D2)', '=SUM(C2:D3)'],
    ['=SUM(C1:D2)', '=SUM(C2,D3)'],
    ['=C1+1', '=c2+1'],
    ['=C1+1', '=C01+1'],
    ['=C1+1', '=CC2+1'],
    ['="\u0001"&C1', '="\u0001"&C2'],
    ['=C1&"x"', '=\u0001&"x"'],
    ['=C1&"\u0001"', '="\u0001"&"\u0001"'],
    ['=C1+1', ' =C2+1 '],
  ])('%j above %j: the cell below shows what it shows alone', (above, below) => {
    const cells: Cells = { A1: above, A2: below, C1: '4', C2: '5', C01: '6', D2: '7', D3: '8', CC2: '9' };
    const engine = FormulaEngine.forCells(cells);
    expect(engine.display('A1')).toBe(evaluateCell(above, sheetView(cells)));
    expect(engine.display('A2')).toBe(evaluateCell(below, sheetView(cells)));
  });
});

describe('isFormula and plain texts', () => {
  it.each([
    ['=1', true],
    ['  =', true],
    ['a=1', false],
    ['', false],
    [5, false],
    [null, false],
  ])('%j: %s', (raw, yes) => {
    expect(isFormula(raw)).toBe(yes);
  });

  it('a raw text that is not a formula is returned unchanged', () => {
    expect(evaluateCell('  12  ', () => '')).toBe('  12  ');
  });
});

describe('evaluateFormula', () => {
  it('reads references and ranges through resolve', () => {
    const seen: string[] = [];
    const resolve = (k: string) => {
      seen.push(k);
      return k === 'B1' ? '2' : '';
    };
    expect(evaluateFormula('SUM(A1:B1)*B1', resolve)).toBe('4');
    expect(seen).toEqual(['A1', 'B1', 'B1']);
  });
});

describe('edits through update', () => {
  /** A cells record that counts how often each key is read. */
  function counted(cells: Cells): { cells: Cells; reads: () => number } {
    let reads = 0;
    const proxy = new Proxy(cells, {
      getOwnPropertyDescriptor(target, key) {
        reads++;
        return Reflect.getOwnPropertyDescriptor(target, key);
      },
    });
    return { cells: proxy, reads: () => reads };
  }

  const N = 2000;
  function sheet(): Cells {
    const cells: Cells = { C1: `=SUM(B1:B${N})` };
    for (let i = 1; i <= N; i++) {
      cells[`A${i}`] = String(i);
      cells[`B${i}`] = `=A${i}*2`;
    }
    return cells;
  }
  const showAll = (engine: FormulaEngine, cells: Cells) => Object.keys(cells).map((k) => engine.display(k));

  it('evaluates again only what reads the edited cell', () => {
    const first = sheet();
    const engine = FormulaEngine.forCells(first);
    showAll(engine, first);
    expect(engine.display('C1')).toBe(String(N * (N + 1)));
    const edited = counted({ ...first, A7: '1007' });
    engine.update(edited.cells, ['A7']);
    const before = edited.reads();
    expect(['C1', 'B7', 'B8'].map((k) => engine.display(k))).toEqual([String(N * (N + 1) + 2000), '2014', '16']);
    const afterEdit = edited.reads() - before;
    const fresh = counted(edited.cells);
    const again = FormulaEngine.forCells(fresh.cells);
    expect(['C1', 'B7', 'B8'].map((k) => again.display(k))).toEqual([String(N * (N + 1) + 2000), '2014', '16']);
    // The total reads its range's cells again, but no formula of the range is evaluated anew.
    expect(afterEdit).toBeLessThan(fresh.reads() / 2);
    expect(showAll(engine, edited.cells)).toEqual(showAll(again, edited.cells));
  });

  it.each<[string, Cells, string, string, string, string]>([
    ['a new cell inside a range', { A1: '=SUM(B1:B3)', B1: '1' }, 'B2', '5', 'A1', '6'],
    ['a cell leaving a range', { A1: '=SUM(B1:B3)', B1: '1', B2: '5' }, 'B2', '', 'A1', '1'],
    ['a number becoming a formula', { A1: '=B1+1', B1: '1', C1: '4' }, 'B1', '=C1*2', 'A1', '9'],
    ['an edit closing a cycle', { A1: '=B1+1', B1: '1' }, 'B1', '=A1+1', 'A1', '3'],
    ['an edit opening a cycle', { A1: '=B1+1', B1: '=A1+1' }, 'B1', '7', 'A1', '8'],
    ['a formula read through a range starting to read its reader', { A1: '=SUM(B1:B2)', B1: '2' }, 'B2', '=A1', 'A1', '4'],
  ])('%s', (_, cells, key, raw, shown, text) => {
    const engine = FormulaEngine.forCells(cells);
    Object.keys(cells).forEach((k) => engine.display(k));
    const next = { ...cells };
    if (raw === '') delete next[key];
    else next[key] = raw;
    engine.update(next, [key]);
    expect(engine.display(shown)).toBe(text);
    expect(engine.display(shown)).toBe(evaluateCell(next[shown], sheetView(next)));
  });

  it('an engine over a bare lookup cannot follow edits', () => {
    expect(() => new FormulaEngine(() => '').update({}, ['A1'])).toThrow(/forCells/);
  });
});
