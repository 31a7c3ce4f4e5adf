// The engine on reference cycles, and what whole sheets cost it.
import { describe, expect, it } from 'vitest';
import { evaluateCell, FormulaEngine, sheetView } from './engine';

type Cells = Record<string, string>;

/** What `raw` shows on a sheet of `cells`, checked to be the same through both kinds of source. */
function shows(raw: string, cells: Cells = {}): string {
  const sparse = evaluateCell(raw, sheetView(cells));
  const plain = evaluateCell(raw, (k) => (Object.prototype.hasOwnProperty.call(cells, k) ? cells[k] : ''));
  expect(plain).toBe(sparse);
  return sparse;
}

describe('cycles', () => {
  it.each<[string, Cells, string]>([
    ['A1', { A1: '=A1+1' }, '2'],
    ['A1', { A1: '=A1' }, '0'],
    ['A1', { A1: '=B1+1', B1: '=A1+1' }, '3'],
    ['B1', { A1: '=B1+1', B1: '=A1+1' }, '3'],
    ['A1', { A1: '=B1+1', B1: '=C1+1', C1: '=A1+1' }, '4'],
    ['A1', { A1: '=SUM(A1:A3)+1', A2: '2' }, '6'],
    ['A1', { A1: '=B1*10+C1', B1: '=C1+1', C1: '=B1+1' }, '22'],
    ['D1', { D1: '=A1', A1: '=B1+1', B1: '=A1+1' }, '2'],
    ['A1', { A1: '=CONCAT("a",A1)' }, 'aa0'],
  ])('%s of %j shows %j', (key, cells, text) => {
    expect(shows(cells[key], cells)).toBe(text);
    expect(new FormulaEngine(sheetView(cells)).display(key)).toBe(text);
  });

  it('keys given as the path read as 0', () => {
    expect(evaluateCell('=A1+B1', sheetView({ A1: '5', B1: '7' }), new Set(['A1']))).toBe('7');
    expect(evaluateCell('=B1', sheetView({ B1: '=A1*2', A1: '5' }), ['A1'])).toBe('0');
  });

  it('a cycle too long to follow shows #ERR instead of taking unbounded time', () => {
    const cells: Cells = {};
    const n = 6000;
    for (let i = 1; i <= n; i++) cells[`A${i}`] = `=A${(i % n) + 1}+1`;
    expect(shows('=A1', cells)).toBe('#ERR');
  });

  it('cells that all sum each other, beyond what can be followed in time, show #ERR', () => {
    const cells: Cells = {};
    for (let i = 1; i <= 20; i++) cells[`A${i}`] = '=SUM(A1:A20)+1';
    expect(shows('=A1', cells)).toBe('#ERR');
    expect(shows('=A1', { A1: '=SUM(A1:A3)+1', A2: '=SUM(A1:A3)+1', A3: '=SUM(A1:A3)+1' })).toBe('5');
  });

  it('when a cycle gives up, its cells show #ERR however they are read, never a number', () => {
    const cells: Cells = { B1: '=SUM(A1:A20)', B2: '=A7', B3: '=COUNT(A1:A20)', B4: '=B1+1', C1: '=SUM(C2:C3)', C2: '4' };
    for (let i = 1; i <= 20; i++) cells[`A${i}`] = '=SUM(A1:A20)+1';
    const engine = FormulaEngine.forCells(cells);
    for (let i = 1; i <= 20; i++) expect(engine.display(`A${i}`)).toBe('#ERR');
    expect(['B1', 'B2', 'B3', 'B4', 'C1'].map((k) => engine.display(k))).toEqual(['#ERR', '#ERR', '#ERR', '#ERR', '4']);
    expect(engine.evaluateCell('=SUM(A1:A20)')).toBe('#ERR');
  });

  it('thirteen cells that all sum each other come out exact', () => {
    const n = 13;
    const cells: Cells = {};
    for (let i = 1; i <= n; i++) cells[`A${i}`] = `=SUM(A1:A${n})+1`;
    // By symmetry a member reached with m members on the chain is (n - m) times the next one, plus 1.
    let v = 1;
    for (let m = n - 1; m >= 1; m--) v = (n - m) * v + 1;
    const engine = FormulaEngine.forCells(cells);
    expect(engine.display('A1')).toBe(String(n * v + 1));
    expect(engine.display('A13')).toBe(String(n * v + 1));
    expect(shows('=SUM(A1:A13)', cells)).toBe(String(n * v));
  });

  it.each([186, 300])('a ring of %d cells is exact in every cell', (n) => {
    const cells: Cells = {};
    for (let i = 1; i <= n; i++) cells[`A${i}`] = `=A${(i % n) + 1}+1`;
    const engine = FormulaEngine.forCells(cells);
    for (let i = 1; i <= n; i++) expect(engine.display(`A${i}`)).toBe(String(n + 1));
    expect(shows('=A5', cells)).toBe(String(n));
  });

  it('a ring of 2000 cells is exact', () => {
    const n = 2000;
    const cells: Cells = {};
    for (let i = 1; i <= n; i++) cells[`A${i}`] = `=A${(i % n) + 1}+1`;
    const engine = FormulaEngine.forCells(cells);
    expect(engine.display('A1')).toBe(String(n + 1));
    expect(engine.display('A1999')).toBe(String(n + 1));
  });

  it('a short cycle is followed exactly', () => {
    const cells: Cells = {};
    const n = 50;
    for (let i = 1; i <= n; i++) cells[`A${i}`] = `=A${(i % n) + 1}+1`;
    // A1 itself is not on the chain: it is reached once more before reading 0.
    expect(shows('=A1', cells)).toBe(String(n));
    expect(new FormulaEngine(sheetView(cells)).display('A1')).toBe(String(n + 1));
  });
});

describe('cost', () => {
  it('a doubling chain is looked up once per cell', () => {
    const cells: Cells = {};
    for (let i = 1; i < 30; i++) cells[`A${i}`] = `=A${i + 1}+A${i + 1}`;
    cells.A30 = '1';
    const looked: string[] = [];
    const text = evaluateCell('=A1', (k) => {
      looked.push(k);
      return cells[k] ?? '';
    });
    expect(text).toBe(String(2 ** 29));
    expect(looked.length).toBe(30);
  });

  it('a running Fibonacci column is looked up once per cell', () => {
    const cells: Cells = { A1: '1', A2: '1' };
    for (let i = 3; i <= 80; i++) cells[`A${i}`] = `=A${i - 1}+A${i - 2}`;
    let lookups = 0;
    const text = evaluateCell('=A78', (k) => {
      lookups++;
      return cells[k] ?? '';
    });
    expect(text).toBe('8944394323791464');
    expect(lookups).toBe(78);
  });

  it('a chain of 30000 references needs no deep recursion', () => {
    const cells: Cells = { A1: '1' };
    for (let i = 2; i <= 30_000; i++) cells[`A${i}`] = `=A${i - 1}+1`;
    expect(evaluateCell('=A30000', sheetView(cells))).toBe('30000');
  }, 60_000);

  it('a huge range over a sparse sheet reads only the cells that exist', () => {
    const cells: Cells = { A1: '2', ZZ100000: '3', B7: 'x', C5: '=A1*10' };
    let lookups = 0;
    const view = {
      getRaw: (k: string) => {
        lookups++;
        return cells[k] ?? '';
      },
      keys: () => Object.keys(cells),
    };
    const engine = new FormulaEngine(view);
    expect(engine.evaluateCell('=SUM(A1:ZZ100000)')).toBe('25');
    expect(engine.evaluateCell('=COUNT(ZZ100000:A1)')).toBe('70200000');
    expect(engine.evaluateCell('=COUNTA(A1:ZZ100000)')).toBe('3');
    expect(engine.evaluateCell('=MIN(A1:ZZ100000)')).toBe('0');
    expect(engine.evaluateCell('=MAX(A1:ZZ100000)')).toBe('20');
    expect(engine.evaluateCell('=PRODUCT(A1:ZZ100000)')).toBe('0');
    expect(engine.evaluateCell('=AVERAGE(A1:ZZ100000)*70200000')).toBe('25');
    expect(engine.evaluateCell('=SUM(A1:A99999999999999)')).toBe('2');
    expect(lookups).toBeLessThan(20);
  });

  it('a range too large to spell out as text shows #ERR', () => {
    expect(shows('=CONCAT(A1:ZZ100000)', { A1: '1' })).toBe('#ERR');
    expect(shows('=LEN(IF(1,A1:ZZ100000))', { A1: '1' })).toBe('#ERR');
  });

  it('a range has the same value through a bare lookup as through a sheet view', () => {
    const cells: Cells = { A1: '1', A2: '2' };
    let lookups = 0;
    const lookup = (k: string) => {
      lookups++;
      return cells[k] ?? '';
    };
    expect(evaluateCell('=SUM(A1:Z100000)', lookup)).toBe('3');
    expect(lookups).toBe(26 * 100_000);
    expect(evaluateCell('=SUM(A1:Z100000)', sheetView(cells))).toBe('3');
  });

  it('without a key listing an immense range shows #ERR rather than scanning every cell', () => {
    let lookups = 0;
    const text = evaluateCell('=SUM(A1:ZZ100000)', () => {
      lookups++;
      return '';
    });
    expect(text).toBe('#ERR');
    expect(lookups).toBe(0);
  });

  it.each([
    ['(', '1', ')'],
    ['-', '1', ''],
    ['ABS(', '1', ')'],
  ])('nesting %s…%s past the limit shows #ERR', (open, inner, close) => {
    expect(shows('=' + open.repeat(150) + inner + close.repeat(150))).toBe('1');
    expect(shows('=' + open.repeat(100_000) + inner + close.repeat(100_000))).toBe('#ERR');
  });

  it('a long flat sum does not nest', () => {
    expect(shows('=' + Array(50_000).fill('1').join('+'))).toBe('50000');
  });

  it('a cell referring to a too deeply nested cell sees #ERR', () => {
    expect(shows('=CONCAT("<",A1,">")', { A1: '=' + '('.repeat(5000) + '1' })).toBe('<#ERR>');
  });
});

