import { describe, expect, it } from 'vitest';
import { FormulaEngine } from './engine';
import { pick, random } from '../../testing/random';
import { literalCell } from '../../testing/literalFormula';

type Cells = Record<string, string>;

// Tall enough that one-column ranges share their lists.
const ROWS = 70;

// Inputs whose sums depend on the order they are added in, texts, blanks, and formulas that show
// "#ERR", a text or a number; a formula reads at most the cell above, so the literal rules stay quick.
const INPUTS = [
  '', '', '0.1', '0.2', '0.3', '3', '-0', '0', 'abc', ' 12 ', '12abc', '=1/0', '="t"', '=0.1*3', '=-2',
  '=A{up}', '=A{up}+0.7', '=CONCAT(A{up},"x")', '=SUM(A1:A{up})',
];
// Rarer, as each swamps or ends every sum below it.
const HUGE = ['1e16', '-1e16', '1e308', 'Infinity'];

// Readers of ranges down column A: shared tops (1 and 5), a sum that starts from another number,
// and functions that walk the list.
const READERS = [
  'SUM(A1:A{r})', 'SUM(A1:A{r})', 'SUM(A5:A{r})', 'COUNT(A1:A{r})', 'AVERAGE(A1:A{r})', 'SUM(0.5,A1:A{r})',
  'SUM(A{r}:A1)', 'MAX(A1:A{r})', 'SUM(A1:A{r},A1:A{r})', 'CONCAT(A1:A{r})', 'COUNTA(A5:A{r})',
];

function input(r: () => number, row: number): string {
  return pick(r, r() < 0.03 ? HUGE : INPUTS).replace('{up}', String(Math.max(1, row - 1)));
}

function reader(r: () => number, row: number): string {
  return '=' + pick(r, READERS).replaceAll('{r}', String(row));
}

function shuffled<T>(r: () => number, list: readonly T[]): T[] {
  const out = [...list];
  for (let i = out.length - 1; i > 0; i--) {
    const j = Math.floor(r() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

const set = (cells: Cells, key: string, raw: string) => {
  if (raw === '') delete cells[key];
  else cells[key] = raw;
};

const lookupOf = (cells: Cells) => (k: string) => (Object.prototype.hasOwnProperty.call(cells, k) ? cells[k] : '');

describe('ranges down a column that extend one another', () => {
  it.each([1, 2, 3, 4, 5, 6])('seed %d: running totals through edits, shifted rows and any reading order', (seed) => {
    const r = random(seed);
    let cells: Cells = {};
    for (let row = 1; row <= ROWS; row++) {
      set(cells, `A${row}`, input(r, row));
      set(cells, `B${row}`, reader(r, row));
      if (r() < 0.3) set(cells, `C${row}`, reader(r, row));
    }
    const keys = Object.keys(cells).concat(['A71', 'B71']);
    const engine = FormulaEngine.forCells(cells);
    for (let step = 0; step < 12; step++) {
      const where = (key: string) => `${key} of ${JSON.stringify(cells)} (seed ${seed}, edit ${step})`;
      // Every cell in a random order, so that longer lists are met before shorter ones too.
      const order = step % 3 === 0 ? shuffled(r, keys) : shuffled(r, keys).slice(0, 25);
      for (const key of order) expect(engine.display(key), where(key)).toBe(literalCell(lookupOf(cells)(key), lookupOf(cells)));
      const next = { ...cells };
      const changed: string[] = [];
      const roll = r();
      if (roll < 0.6) {
        // A few inputs in the middle of the column, a reader now and then.
        for (let i = 0; i < 1 + Math.floor(r() * 3); i++) {
          const row = 1 + Math.floor(r() * ROWS);
          const key = r() < 0.8 ? `A${row}` : `B${row}`;
          set(next, key, key.startsWith('A') ? input(r, row) : reader(r, row));
          changed.push(key);
        }
      } else {
        // A row put in or taken out: every input below it moves by one row.
        const at = 1 + Math.floor(r() * ROWS);
        const down = roll < 0.8;
        for (let row = at; row <= ROWS + 1; row++) {
          const from = down ? row - 1 : row + 1;
          set(next, `A${row}`, down && row === at ? input(r, row) : from >= 1 ? lookupOf(cells)(`A${from}`) : '');
          changed.push(`A${row}`);
        }
      }
      cells = next;
      engine.update(cells, changed);
    }
  });
});
