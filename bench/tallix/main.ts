// Timings in the real engine: the formula engine against HyperFormula on five sheets (with
// the same results checked), and the sheet editor's grid opening a 5,000 x 10 sheet with
// formulas, one arrow-key move and one keystroke in the cell input.
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { HyperFormula } from 'hyperformula';
import { FormulaEngine, columnName } from '../../web/documents/formula';
import { SheetEditor } from '../../web/tallix/SheetEditor';
import type { TallixDocument } from '../../web/documents';
import '../../web/shell/base.css';
import '../../web/shell/shell.css';

type Cells = Record<string, string>;
type Grid = (string | number)[][];

interface Case {
  name: string;
  cells: Cells;
  grid: Grid;
  /** The cells whose results are compared and read after building. */
  formulas: [col: number, row: number][];
}

const key = (c: number, r: number) => columnName(c) + String(r + 1);

function build(rows: number, cols: number, at: (c: number, r: number) => string | number | null): Case & { name: '' } {
  const cells: Cells = {};
  const grid: Grid = [];
  const formulas: [number, number][] = [];
  for (let r = 0; r < rows; r++) {
    const line: (string | number)[] = [];
    for (let c = 0; c < cols; c++) {
      const v = at(c, r);
      line.push(v ?? '');
      if (v === null) continue;
      cells[key(c, r)] = String(v);
      if (typeof v === 'string' && v.startsWith('=')) formulas.push([c, r]);
    }
    grid.push(line);
  }
  return { name: '', cells, grid, formulas };
}

const num = (c: number, r: number) => ((r * 31 + c * 17) % 97) + 1;

function cases(): Case[] {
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

/** Our display text of a HyperFormula value, so that results compare digit for digit. */
function textOf(v: unknown): string {
  if (typeof v === 'number') {
    if (!Number.isFinite(v)) return '#ERR';
    if (Number.isInteger(v)) return String(v);
    return String(Math.round(v * 1e6) / 1e6);
  }
  if (v && typeof v === 'object') return '#ERR';
  return String(v ?? '');
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const RUNS = 5;

function timeOurs(c: Case): { ms: number; texts: string[] } {
  const t = performance.now();
  const engine = FormulaEngine.forCells(c.cells);
  const texts = c.formulas.map(([col, row]) => engine.display(key(col, row)));
  return { ms: performance.now() - t, texts };
}

function hfOptions() {
  return { licenseKey: 'gpl-v3', smartRounding: false, maxRows: 200_000 } as const;
}

function timeTheirs(c: Case): { ms: number; texts: string[] } {
  const t = performance.now();
  const hf = HyperFormula.buildFromArray(c.grid, hfOptions());
  const texts = c.formulas.map(([col, row]) => textOf(hf.getCellValue({ sheet: 0, col, row })));
  const ms = performance.now() - t;
  hf.destroy();
  return { ms, texts };
}

function compare(a: string[], b: string[]): number {
  let diffs = 0;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) diffs++;
  return diffs;
}

/** One edit of an input of the 5,000 x 10 sheet, then the total and a window of 40 rows read again. */
function timeEdits(table: Case) {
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
  return { oursMs: median(oursMs), theirsMs: median(theirsMs), diffs };
}

const nextFrame = () => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));

async function timeGrid() {
  const c = cases()[2];
  const doc: TallixDocument = {
    id: 'dbench', kind: 'tallix', preset: 'spreadsheet', title: 'Bench', updated: 0, path: '', cloud: false,
    body: { cols: 12, rows: 5000, colWidths: Array(12).fill(116), rowHeights: Array(5000).fill(30), cells: c.cells },
  } as TallixDocument;
  const host = document.getElementById('root')!;
  host.style.cssText = 'height: 800px; width: 1200px; display: flex; flex-direction: column;';
  const root = createRoot(host);
  let t = performance.now();
  flushSync(() => root.render(createElement(SheetEditor, { doc, onBack: () => {}, share: null })));
  const openJsMs = performance.now() - t;
  await nextFrame();
  const openMs = performance.now() - t;
  const grid = host.querySelector('.dg-grid') as HTMLElement;
  grid.focus();
  const arrows: number[] = [];
  const arrowsJs: number[] = [];
  for (let i = 0; i < 20; i++) {
    t = performance.now();
    flushSync(() => grid.dispatchEvent(new KeyboardEvent('keydown', { key: i % 2 ? 'ArrowUp' : 'ArrowDown', bubbles: true, cancelable: true })));
    arrowsJs.push(performance.now() - t);
    await nextFrame();
    arrows.push(performance.now() - t);
  }
  flushSync(() => grid.dispatchEvent(new KeyboardEvent('keydown', { key: 'F2', bubbles: true, cancelable: true })));
  await nextFrame();
  const input = host.querySelector('.dg-in') as HTMLInputElement;
  const keys: number[] = [];
  const keysJs: number[] = [];
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  for (let i = 0; i < 20; i++) {
    t = performance.now();
    flushSync(() => {
      setValue.call(input, input.value + String(i % 10));
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    keysJs.push(performance.now() - t);
    await nextFrame();
    keys.push(performance.now() - t);
  }
  const cellsInPage = host.querySelectorAll('.dg-cell').length;
  root.unmount();
  // An empty frame for scale: what waiting for the next painted frame costs by itself.
  const idle: number[] = [];
  for (let i = 0; i < 10; i++) {
    t = performance.now();
    await nextFrame();
    idle.push(performance.now() - t);
  }
  return {
    openMs, openJsMs, arrowMs: median(arrows), arrowJsMs: median(arrowsJs), keystrokeMs: median(keys),
    keystrokeJsMs: median(keysJs), idleFrameMs: median(idle), cellsInPage,
  };
}

async function run() {
  const rows = [];
  for (const c of cases()) {
    const ours: number[] = [];
    const theirs: number[] = [];
    let diffs = 0;
    for (let i = 0; i < RUNS; i++) {
      const a = timeOurs(c);
      const b = timeTheirs(c);
      ours.push(a.ms);
      theirs.push(b.ms);
      diffs = compare(a.texts, b.texts);
    }
    rows.push({ name: c.name, oursMs: median(ours), theirsMs: median(theirs), ratio: median(ours) / median(theirs), diffs });
    await nextFrame();
  }
  const edit = timeEdits(cases()[2]);
  rows.push({ name: 'one edit of the 5,000 x 10 sheet', oursMs: edit.oursMs, theirsMs: edit.theirsMs, ratio: edit.oursMs / edit.theirsMs, diffs: edit.diffs });
  const grid = await timeGrid();
  return { engine: rows, grid };
}

(window as unknown as { runTallixBench: typeof run }).runTallixBench = run;
