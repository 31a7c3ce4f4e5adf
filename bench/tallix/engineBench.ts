// The formula engine against HyperFormula: whole sheets built and read, edits and what they
// reach, and the first edit after opening a large sheet, with the same results checked. Runs
// in the benchmark page (main.ts) and under node for profiling (profile.ts).
import { HyperFormula } from 'hyperformula';
import { FormulaEngine } from '../../web/documents/formula';
import {
  build, chainDependants, chainSheet, directDependants, key, mixedSheet, num, runningSumSheet, windowSheet,
  type Case, type EditCase,
} from './sheets';

export interface Row {
  name: string;
  oursMs: number;
  theirsMs: number;
  ratio: number;
  diffs: number;
  /** What the row aims at: a ratio to HyperFormula, or (with `goalMs`) our own time. */
  goal: number;
  goalMs?: boolean;
}

export function smallCases(): Case[] {
  const fib = { ...build(1000, 1, (_, r) => (r < 2 ? 1 : `=A${r}+A${r - 1}`)), name: 'Fibonacci column, 1,000 rows' };
  const running = {
    ...build(10_000, 2, (c, r) => (c === 0 ? num(0, r) : r === 0 ? '=A1' : `=B${r}+A${r + 1}`)),
    name: 'running total, 10,000 rows',
  };
  const table = {
    ...build(5000, 12, (c, r) => (c < 10 ? num(c, r) : c === 10 ? `=SUM(A${r + 1}:J${r + 1})` : r === 0 ? '=SUM(K1:K5000)' : null)),
    name: '5,000 x 10 with row sums and a total',
  };
  const column = { ...build(100_000, 2, (c, r) => (c === 0 ? num(0, r) : r === 0 ? '=SUM(A1:A100000)' : null)), name: '100,000 numbers under one SUM' };
  return [fib, running, table, column];
}

/** Whole sheets at the sizes users reach: 10,000 and 100,000 formulas. */
export function largeCases(): Case[] {
  return [10_000, 100_000].flatMap((n) => [chainSheet(n), windowSheet(n), mixedSheet(n)]);
}

/** Our display text of a HyperFormula value, so that results compare digit for digit. */
export function textOf(v: unknown): string {
  if (typeof v === 'number') {
    if (!Number.isFinite(v)) return '#ERR';
    if (Number.isInteger(v)) return String(v);
    return String(Math.round(v * 1e6) / 1e6);
  }
  if (v && typeof v === 'object') return '#ERR';
  return String(v ?? '');
}

export const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

export function timeOurs(c: Case): { ms: number; texts: string[] } {
  const t = performance.now();
  const engine = FormulaEngine.forCells(c.cells);
  const texts = c.formulas.map(([col, row]) => engine.display(key(col, row)));
  return { ms: performance.now() - t, texts };
}

export function hfOptions() {
  return { licenseKey: 'gpl-v3', smartRounding: false, maxRows: 200_000 } as const;
}

export function timeTheirs(c: Case): { ms: number; texts: string[] } {
  const t = performance.now();
  const hf = HyperFormula.buildFromArray(c.grid, hfOptions());
  const texts = c.formulas.map(([col, row]) => textOf(hf.getCellValue({ sheet: 0, col, row })));
  const ms = performance.now() - t;
  hf.destroy();
  return { ms, texts };
}

export function compare(a: string[], b: string[]): number {
  let diffs = 0;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) diffs++;
  return diffs;
}

/** Past this, a row stops at the runs it has: one run that long is steady enough. */
const ROW_BUDGET_MS = 20_000;

/** A whole sheet built and every formula read, the two engines interleaved, up to `runs` times. */
export function timeSheet(c: Case, runs: number, goal: number): Row {
  const ours: number[] = [];
  const theirs: number[] = [];
  let diffs = 0;
  const start = performance.now();
  for (let i = 0; i < runs && performance.now() - start < ROW_BUDGET_MS; i++) {
    const a = timeOurs(c);
    const b = timeTheirs(c);
    ours.push(a.ms);
    theirs.push(b.ms);
    diffs = compare(a.texts, b.texts);
  }
  return { name: c.name, oursMs: median(ours), theirsMs: median(theirs), ratio: median(ours) / median(theirs), diffs, goal };
}

/** One edit of an input of the 5,000 x 10 sheet, then the total and a window of 40 rows read again. */
export function timeTableEdits(table: Case): Row {
  const windowKeys: [number, number][] = [];
  for (let r = 2480; r < 2520; r++) for (let c = 0; c < 12; c++) windowKeys.push([c, r]);
  let cells = table.cells;
  const ours = FormulaEngine.forCells(cells);
  table.formulas.forEach(([c, r]) => ours.display(key(c, r)));
  const hf = HyperFormula.buildFromArray(table.grid, hfOptions());
  const oursMs: number[] = [];
  const theirsMs: number[] = [];
  let diffs = 0;
  for (let i = 0; i < 15; i++) {
    const value = 1000 + i;
    const next = { ...cells, A2500: String(value) };
    let t = performance.now();
    ours.update(next, ['A2500']);
    const a = [ours.display('L1'), ...windowKeys.map(([c, r]) => ours.display(key(c, r)))];
    oursMs.push(performance.now() - t);
    cells = next;
    t = performance.now();
    hf.setCellContents({ sheet: 0, col: 0, row: 2499 }, [[value]]);
    const b = [textOf(hf.getCellValue({ sheet: 0, col: 11, row: 0 })), ...windowKeys.map(([c, r]) => textOf(hf.getCellValue({ sheet: 0, col: c, row: r })))];
    theirsMs.push(performance.now() - t);
    diffs += compare(a, b);
  }
  hf.destroy();
  const o = median(oursMs);
  const h = median(theirsMs);
  return { name: 'one edit of the 5,000 x 10 sheet', oursMs: o, theirsMs: h, ratio: o / h, diffs, goal: 0.2 };
}

/**
 * Edits of the input every other cell depends on, after both engines have built the sheet and
 * read every cell once: each edit is timed until every dependant has been read again (the work
 * HyperFormula does eagerly). The first edit is part of the median, as a user's would be.
 */
export function timeDependantEdits(c: EditCase, edits: number): Row {
  const [col, row] = c.input;
  const inputKey = key(col, row);
  let cells = c.cells;
  const ours = FormulaEngine.forCells(cells);
  c.formulas.forEach(([fc, fr]) => ours.display(key(fc, fr)));
  const hf = HyperFormula.buildFromArray(c.grid, hfOptions());
  c.formulas.forEach(([fc, fr]) => hf.getCellValue({ sheet: 0, col: fc, row: fr }));
  const oursMs: number[] = [];
  const theirsMs: number[] = [];
  let diffs = 0;
  for (let i = 0; i < edits; i++) {
    const value = 2 + i;
    const next = { ...cells, [inputKey]: String(value) };
    let t = performance.now();
    ours.update(next, [inputKey]);
    const a = c.formulas.map(([fc, fr]) => ours.display(key(fc, fr)));
    oursMs.push(performance.now() - t);
    cells = next;
    t = performance.now();
    hf.setCellContents({ sheet: 0, col, row }, [[value]]);
    const b = c.formulas.map(([fc, fr]) => textOf(hf.getCellValue({ sheet: 0, col: fc, row: fr })));
    theirsMs.push(performance.now() - t);
    diffs += compare(a, b);
  }
  hf.destroy();
  const o = median(oursMs);
  const h = median(theirsMs);
  return { name: c.name, oursMs: o, theirsMs: h, ratio: o / h, diffs, goal: 0.5 };
}

/** The cells a screen of the sheet shows: the first 40 rows of its columns. */
function screenOf(c: Case): [number, number][] {
  const cols = c.grid[0]?.length ?? 0;
  const out: [number, number][] = [];
  for (let r = 0; r < Math.min(40, c.grid.length); r++) for (let col = 0; col < cols; col++) out.push([col, r]);
  return out;
}

/**
 * The first edit after opening a sheet (built, every formula read once), on a cell no formula
 * reads, until the screen and the edited cell have been read again. A fresh open for every run.
 */
export function timeFirstEdit(c: Case, runs: number, parts?: { ours?: boolean; theirs?: boolean }): Row {
  const cols = c.grid[0]?.length ?? 0;
  const edited: [number, number] = [cols + 1, 0];
  const editedKey = key(...edited);
  const screen = [...screenOf(c), edited];
  const oursMs: number[] = [];
  const theirsMs: number[] = [];
  let diffs = 0;
  for (let i = 0; i < runs; i++) {
    let a: string[] = [];
    let b: string[] = [];
    if (parts?.ours !== false) {
      const ours = FormulaEngine.forCells(c.cells);
      c.formulas.forEach(([fc, fr]) => ours.display(key(fc, fr)));
      const next = { ...c.cells, [editedKey]: '7' };
      const t = performance.now();
      ours.update(next, [editedKey]);
      a = screen.map(([sc, sr]) => ours.display(key(sc, sr)));
      oursMs.push(performance.now() - t);
    }
    if (parts?.theirs !== false) {
      const hf = HyperFormula.buildFromArray(c.grid, hfOptions());
      c.formulas.forEach(([fc, fr]) => hf.getCellValue({ sheet: 0, col: fc, row: fr }));
      const t = performance.now();
      hf.setCellContents({ sheet: 0, col: edited[0], row: edited[1] }, [[7]]);
      b = screen.map(([sc, sr]) => textOf(hf.getCellValue({ sheet: 0, col: sc, row: sr })));
      theirsMs.push(performance.now() - t);
      hf.destroy();
    }
    if (a.length && b.length) diffs += compare(a, b);
  }
  const o = oursMs.length ? median(oursMs) : NaN;
  const h = theirsMs.length ? median(theirsMs) : NaN;
  return {
    name: `the first edit after opening the ${c.name.replace(/^(\w+), /, '$1 sheet of ')}, on a cell nothing reads`,
    oursMs: o, theirsMs: h, ratio: o / h, diffs, goal: 16, goalMs: true,
  };
}

/** Everything above in order; `pause` lets the page paint between rows. */
export async function engineRows(pause: () => Promise<void> = async () => {}): Promise<Row[]> {
  const rows: Row[] = [];
  const small = smallCases();
  for (const c of small) {
    rows.push(timeSheet(c, 5, 0.2));
    await pause();
  }
  rows.push(timeTableEdits(small[2]));
  await pause();
  for (const c of largeCases()) {
    rows.push(timeSheet(c, 3, 0.25));
    await pause();
  }
  rows.push(timeSheet(runningSumSheet(10_000), 3, 0.5));
  await pause();
  for (const c of [chainDependants(10_000), directDependants(10_000)]) {
    rows.push(timeDependantEdits(c, 9));
    await pause();
  }
  rows.push(timeFirstEdit(mixedSheet(100_000), 3));
  return rows;
}
