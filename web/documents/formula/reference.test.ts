import { describe, expect, it } from 'vitest';
import { evaluateCell, FormulaEngine, sheetView } from './engine';
import { pick, random } from '../../testing/random';
import { literalCell } from '../../testing/literalFormula';

type Cells = Record<string, string>;

const KEYS = ['A1', 'A2', 'A3', 'B1', 'B2', 'B3'];
const RANGES = ['A1:B3', 'B3:A2', 'A1:A3', 'B1:B2', 'a2:b2', 'A1:', 'A3:5'];
const FUNCS = ['SUM', 'AVERAGE', 'AVG', 'MIN', 'MAX', 'COUNT', 'COUNTA', 'PRODUCT', 'ROUND', 'ABS', 'IF', 'AND', 'OR', 'NOT', 'CONCAT', 'LEN', 'UPPER', 'LOWER'];
const OPS = ['+', '-', '*', '/', '^', '=', '<', '>', '<=', '>=', '<>', '&'];
const LITERALS = ['0', '1', '2', '7', '0.5', '1.005', '3.14159', '"t"', '""', '"5"', '" 12 "', '"0x10"', '"12abc"', 'TRUE', '"Infinity"', '.'];
const PLAIN = ['', '0', '5', '-3', '2.5', 'abc', ' 12 ', '0x1A', '12abc', '1e3', 'Infinity', '-0', 'x y', '1,234'];

function term(r: () => number, depth: number): string {
  const roll = r();
  if (roll < 0.3) return pick(r, KEYS).replace(/^./, (c) => (r() < 0.2 ? c.toLowerCase() : c));
  if (roll < 0.5) return pick(r, LITERALS);
  if (roll < 0.6 && depth < 2) return '(' + expr(r, depth + 1) + ')';
  if (roll < 0.65) return '-' + term(r, depth + 1);
  if (depth >= 2) return pick(r, LITERALS);
  const name = pick(r, FUNCS);
  const args: string[] = [];
  const n = Math.floor(r() * 4);
  for (let i = 0; i < n; i++) args.push(r() < 0.4 ? pick(r, RANGES) : expr(r, depth + 1));
  return `${r() < 0.1 ? name.toLowerCase() : name}(${args.join(r() < 0.05 ? ',,' : ',')}${r() < 0.1 ? '' : ')'}`;
}

function expr(r: () => number, depth = 0): string {
  let f = term(r, depth);
  const more = Math.floor(r() * 3);
  for (let i = 0; i < more; i++) f += pick(r, OPS) + term(r, depth);
  return f;
}

function randomRaw(r: () => number): string {
  const roll = r();
  if (roll < 0.15) return '';
  if (roll < 0.35) return pick(r, PLAIN);
  return (r() < 0.1 ? ' ' : '') + '=' + expr(r);
}

function randomSheet(r: () => number): Cells {
  const cells: Cells = {};
  for (const key of KEYS) {
    const raw = randomRaw(r);
    if (raw !== '') cells[key] = raw;
  }
  return cells;
}

const lookupOf = (cells: Cells) => (k: string) => (Object.prototype.hasOwnProperty.call(cells, k) ? cells[k] : '');

function expectSame(engine: FormulaEngine, cells: Cells, context: string) {
  for (const key of KEYS) {
    const raw = lookupOf(cells)(key);
    expect(engine.display(key), `${key} of ${JSON.stringify(cells)} ${context}`).toBe(literalCell(raw, lookupOf(cells)));
  }
}

const SEEDS = Array.from({ length: 2000 }, (_, i) => i + 1);

describe('the engine against the rules written out literally', () => {
  it('the sample sheets are mostly cyclic and use every function', () => {
    let cyclic = 0;
    const used = new Set<string>();
    for (const seed of SEEDS.slice(0, 300)) {
      const cells = randomSheet(random(seed));
      for (const f of FUNCS) if (Object.values(cells).some((raw) => raw.toUpperCase().includes(f + '('))) used.add(f);
      const reached = new Set<string>();
      const follow = (key: string, path: Set<string>) => {
        for (const ref of (lookupOf(cells)(key).toUpperCase().match(/[A-B][1-3]/g) ?? [])) {
          if (path.has(ref)) reached.add(ref);
          else follow(ref, new Set([...path, ref]));
        }
      };
      KEYS.forEach((k) => follow(k, new Set([k])));
      if (reached.size > 0) cyclic++;
    }
    expect(cyclic).toBeGreaterThan(150);
    expect([...used].sort()).toEqual([...FUNCS].sort());
  });

  it.each(SEEDS.filter((s) => s % 100 === 0).map((s) => [s, s + 99]))('sheets %d to %d, and single-cell edits of each', (first, last) => {
    for (let seed = first; seed <= last; seed++) {
      const r = random(seed);
      let cells = randomSheet(r);
      const engine = FormulaEngine.forCells(cells);
      expectSame(engine, cells, `(seed ${seed})`);
      // Each edit goes through the incremental path of the same engine.
      for (let step = 0; step < 3; step++) {
        const key = pick(r, KEYS);
        const raw = randomRaw(r);
        const next = { ...cells };
        if (raw === '') delete next[key];
        else next[key] = raw;
        cells = next;
        engine.update(cells, [key]);
        expectSame(engine, cells, `(seed ${seed}, edit ${step + 1}: ${key})`);
      }
    }
  });

  it.each(SEEDS.filter((s) => s % 100 === 0).map((s) => [s, s + 99]))(
    'sheets %d to %d of one formula with its cells renamed in each cell (one shared parse)',
    (first, last) => {
      for (let seed = first; seed <= last; seed++) {
        const r = random(seed);
        const formula = '=' + expr(r);
        // Two cells hold numbers, so that chains through the others end there too.
        const cells: Cells = { A1: pick(r, PLAIN), B3: pick(r, PLAIN) };
        for (const key of KEYS.slice(1, 5)) {
          // Each cell names the cells in its own order, ranges' corners included.
          const order = [...KEYS].sort(() => r() - 0.5);
          cells[key] = formula.replace(/[AB][1-3]/gi, (k) => {
            const to = order[KEYS.indexOf(k.toUpperCase())];
            return k === k.toUpperCase() ? to : to.toLowerCase();
          });
        }
        expectSame(FormulaEngine.forCells(cells), cells, `(seed ${seed})`);
      }
    },
  );

  it.each(SEEDS.slice(0, 300))('sheet %d through a bare lookup and with a key on the path', (seed) => {
    const cells = randomSheet(random(seed));
    for (const key of KEYS) {
      const raw = lookupOf(cells)(key);
      expect(evaluateCell(raw, lookupOf(cells))).toBe(literalCell(raw, lookupOf(cells)));
      expect(evaluateCell(raw, sheetView(cells), ['B2'])).toBe(literalCell(raw, lookupOf(cells), new Set(['B2'])));
    }
  });
});

// A control character outside quotes keeps a formula from sharing its parse; it comes in with
// pasted text or a file and is invisible in the formula.
describe('formulas holding control characters, against the rules written out literally', () => {
  const CONTROLS = ['\u0001', '\u0000', '\u0002', '\u001f', '\u007f', '\t', '\n'];

  it.each<[string, Cells]>([
    ['=C1+\u0001A1', { A1: '5' }],
    ['=SUM(D1,\u0001A1:A2)', { A1: '5', A2: '7' }],
    ['=A1\u0001+B2', { A1: '5', B2: '7' }],
    ['=A1+\u0001A2*B1', { A1: '2', A2: '3', B1: '4' }],
    ['=CONCAT(B1:B2,\u0001A1,"\u0001",A2)', { A1: 'a', A2: 'b', B1: '1', B2: '2' }],
  ])('%j over %j', (raw, given) => {
    const cells: Cells = { ...given, B3: raw };
    const shown = literalCell(raw, lookupOf(cells));
    expect(FormulaEngine.forCells(cells).display('B3')).toBe(shown);
    expect(evaluateCell(raw, sheetView(cells))).toBe(shown);
  });

  it.each(SEEDS.filter((s) => s % 200 === 0).map((s) => [s, s + 199]))('sheets %d to %d with control characters anywhere', (first, last) => {
    for (let seed = first; seed <= last; seed++) {
      const r = random(seed);
      const cells = randomSheet(r);
      for (const key of Object.keys(cells)) {
        let raw = cells[key];
        for (let n = Math.floor(r() * 3) + (raw.startsWith('=') ? 1 : 0); n > 0; n--) {
          // After the "=", so that the cell stays a formula.
          const at = 1 + Math.floor(r() * raw.length);
          raw = raw.slice(0, at) + pick(r, CONTROLS) + raw.slice(at);
        }
        cells[key] = raw;
      }
      // The same formulas again in a sheet of their own cells, so that shapes are also tried against one another.
      expectSame(FormulaEngine.forCells(cells), cells, `(seed ${seed})`);
      for (const key of KEYS) {
        const raw = lookupOf(cells)(key);
        expect(evaluateCell(raw, lookupOf(cells)), `${key} of ${JSON.stringify(cells)} (seed ${seed})`).toBe(literalCell(raw, lookupOf(cells)));
      }
    }
  });
});
