import { describe, expect, it } from 'vitest';
import { FormulaEngine } from './engine';
import { pick, random } from '../../testing/random';

type Cells = Record<string, string>;

const KEYS = ['A1', 'A2', 'A3', 'A4', 'B1', 'B2', 'B3', 'B4', 'C1', 'C2', 'C3', 'C4'];
// Reads beyond the filled block too: an empty cell, a lower-case spelling, a range wider than the
// index files by bucket.
const REFS = [...KEYS, 'D1', 'b2', 'c4'];
const RANGES = ['A1:C4', 'A1:A4', 'B2:C3', 'C4:A3', 'B1:B4', 'A2:C2', 'A1:ZZ9999', 'b1:c2'];
const FUNCS = ['SUM', 'COUNT', 'MIN', 'MAX', 'AVERAGE', 'CONCAT', 'IF'];
const OPS = ['+', '-', '*', '&', '<', '='];
const PLAIN = ['0', '1', '5', '-3', '2.5', 'abc', ' 12 ', '12abc'];

function formula(r: () => number, depth = 0): string {
  const roll = r();
  if (roll < 0.4 || depth >= 2) return r() < 0.8 ? pick(r, REFS) : pick(r, ['1', '2', '"t"']);
  if (roll < 0.75) {
    const args = Array.from({ length: 1 + Math.floor(r() * 3) }, () => (r() < 0.6 ? pick(r, RANGES) : formula(r, depth + 1)));
    return `${pick(r, FUNCS)}(${args.join(',')})`;
  }
  return formula(r, depth + 1) + pick(r, OPS) + formula(r, depth + 1);
}

/** A cell's next raw text; "" deletes it. */
function nextRaw(r: () => number): string {
  const roll = r();
  if (roll < 0.2) return '';
  if (roll < 0.4) return pick(r, PLAIN);
  return '=' + formula(r);
}

function shuffled<T>(r: () => number, list: readonly T[]): T[] {
  const out = [...list];
  for (let i = out.length - 1; i > 0; i--) {
    const j = Math.floor(r() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

describe('incremental edits against a fresh engine', () => {
  it.each([1, 2, 3, 4, 5, 6, 7, 8])('seed %d: every cell after every edit', (seed) => {
    const r = random(seed);
    let cells: Cells = {};
    for (const key of KEYS) if (r() < 0.7) cells[key] = nextRaw(r) || '1';
    // One engine shows every cell after every edit; the other only some, so that an edit also
    // meets texts that were never worked out, or were forgotten by an earlier edit.
    const whole = FormulaEngine.forCells(cells);
    const partial = FormulaEngine.forCells(cells);
    for (let step = 0; step < 150; step++) {
      const next = { ...cells };
      const changed = shuffled(r, KEYS).slice(0, r() < 0.8 ? 1 : 3);
      for (const key of changed) {
        const raw = nextRaw(r);
        if (raw === '') delete next[key];
        else next[key] = raw;
      }
      // An unchanged cell named as changed must make no difference either.
      if (r() < 0.2) changed.push(pick(r, KEYS));
      cells = next;
      whole.update(cells, changed);
      partial.update(cells, changed);
      const fresh = FormulaEngine.forCells(cells);
      const where = (key: string) => `${key} of ${JSON.stringify(cells)} (seed ${seed}, edit ${step + 1})`;
      for (const key of shuffled(r, KEYS)) expect(whole.display(key), where(key)).toBe(fresh.display(key));
      for (const key of shuffled(r, KEYS).slice(0, 4)) expect(partial.display(key), where(key)).toBe(fresh.display(key));
    }
  });
});
