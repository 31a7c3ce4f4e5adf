import { describe, expect, it } from 'vitest';
import { FormulaEngine } from '../documents/formula';
import { SheetCalc } from './sheetCalc';

type Cells = Readonly<Record<string, string>>;
const shown = (engine: FormulaEngine, cells: Cells) => Object.keys(cells).map((k) => `${k}=${engine.display(k)}`);

describe('SheetCalc', () => {
  const start: Cells = { A1: '2', A2: '=A1*3', A3: '=SUM(A1:A2)' };
  const edit = (from: Cells, key: string, text: string): Cells => ({ ...from, [key]: text });

  it('moves along edits and shows what a fresh engine shows', () => {
    const calc = new SheetCalc(start);
    const first = calc.moveTo(start);
    const b = edit(start, 'A1', '5');
    const c = edit(b, 'B1', '=A3+1');
    expect(calc.moveTo(b, { from: start, keys: ['A1'] })).toBe(first);
    expect(calc.moveTo(c, { from: b, keys: ['B1'] })).toBe(first);
    expect(shown(first, c)).toEqual(shown(FormulaEngine.forCells(c), c));
    expect(first.display('B1')).toBe('21');
  });

  it.each([
    ['no edit said', undefined],
    ['an edit from other cells than the engine is at', { from: { A1: '9' }, keys: ['A1'] }],
  ])('starts afresh for %s', (_name, said) => {
    const calc = new SheetCalc(start);
    const first = calc.moveTo(start);
    const next = edit(edit(start, 'A1', '7'), 'A2', '=A1+1');
    const engine = calc.moveTo(next, said);
    expect(engine).not.toBe(first);
    expect(shown(engine, next)).toEqual(['A1=7', 'A2=8', 'A3=15']);
  });
});
