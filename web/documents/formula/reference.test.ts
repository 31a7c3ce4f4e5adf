import { describe, expect, it } from 'vitest';
import { evaluateCell, FormulaEngine, isFormula, sheetView } from './engine';
import { evaluateFormula } from './evaluate';

type Cells = Record<string, string>;

/** Every reference followed afresh along its own chain, with no caching at all. */
function followed(raw: string, cells: Cells, path: ReadonlySet<string> = new Set(), onCycle = () => {}): string {
  if (!isFormula(raw)) return raw;
  return evaluateFormula(raw.trim().slice(1), (key) => {
    if (path.has(key)) {
      onCycle();
      return '0';
    }
    return followed(cells[key] ?? '', cells, new Set([...path, key]), onCycle);
  });
}

/** A small deterministic generator, so a failing sheet can be reproduced from its seed. */
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const KEYS = ['A1', 'A2', 'A3', 'B1', 'B2', 'B3'];
const TERMS = [
  (r: () => number) => KEYS[Math.floor(r() * KEYS.length)],
  () => 'SUM(A1:B3)',
  () => 'COUNTA(B3:A2)',
  () => 'CONCAT(A1,B2)',
  () => 'IF(A2,B1,3)',
  (r: () => number) => String(Math.floor(r() * 5)),
  () => '"t"',
];
const OPS = ['+', '-', '*', '=', '<', '^'];

function randomSheet(seed: number): Cells {
  const r = random(seed);
  const cells: Cells = {};
  for (const key of KEYS) {
    const roll = r();
    if (roll < 0.15) continue;
    if (roll < 0.3) {
      cells[key] = String(Math.floor(r() * 10) - 3);
      continue;
    }
    const terms = 1 + Math.floor(r() * 3);
    let f = '=';
    for (let i = 0; i < terms; i++) {
      if (i > 0) f += OPS[Math.floor(r() * OPS.length)];
      f += TERMS[Math.floor(r() * TERMS.length)](r);
    }
    cells[key] = f;
  }
  return cells;
}

const SEEDS = Array.from({ length: 200 }, (_, i) => i + 1);

describe('results match following every reference afresh', () => {
  it('the sample sheets are mostly cyclic', () => {
    const cyclic = SEEDS.filter((seed) => {
      const cells = randomSheet(seed);
      let hit = false;
      for (const key of KEYS) followed(cells[key] ?? '', cells, new Set(), () => (hit = true));
      return hit;
    });
    expect(cyclic.length).toBeGreaterThan(SEEDS.length / 2);
  });

  it.each(SEEDS)('sheet %d', (seed) => {
    const cells = randomSheet(seed);
    const engine = new FormulaEngine(sheetView(cells));
    for (const key of KEYS) {
      const raw = cells[key] ?? '';
      const expected = followed(raw, cells);
      expect(engine.display(key), `${key} of ${JSON.stringify(cells)}`).toBe(expected);
      expect(evaluateCell(raw, (k) => cells[k] ?? '')).toBe(expected);
      expect(evaluateCell(raw, sheetView(cells), ['B2'])).toBe(followed(raw, cells, new Set(['B2'])));
    }
  });
});
