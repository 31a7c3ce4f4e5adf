// Timings in the real engine: the formula engine against HyperFormula (engineBench.ts, with
// the same results checked), and the sheet editor's grid opening a 5,000 x 10 sheet with
// formulas, one arrow-key move and one keystroke in the cell input; gridBench.ts has the grid at
// the sizes users reach (runGridBench).
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { engineRows, median, smallCases } from './engineBench';
import { gridRows } from './gridBench';
import { SheetEditor } from '../../web/tallix/SheetEditor';
import type { TallixDocument } from '../../web/documents/types';
import '../../web/shell/base.css';
import '../../web/shell/shell.css';

const nextFrame = () => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));
/** Style and layout of what changed, done now rather than in the next frame. */
const settleLayout = (el: HTMLElement) => void el.getBoundingClientRect().height;
/**
 * The frame's own work for one change, without the wait for the frame: made at the start of a
 * frame (in its animation-frame callback), it is styled, laid out and painted in that frame,
 * and the task after it starts once the frame is done.
 */
const inFrame = (act: () => void) =>
  new Promise<number>((resolve) =>
    requestAnimationFrame(() => {
      const t = performance.now();
      flushSync(act);
      setTimeout(() => resolve(performance.now() - t), 0);
    }),
  );

async function timeGrid() {
  const c = smallCases()[2];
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
  const arrowsLayout: number[] = [];
  const arrowKey = (i: number) => () =>
    grid.dispatchEvent(new KeyboardEvent('keydown', { key: i % 2 ? 'ArrowUp' : 'ArrowDown', bubbles: true, cancelable: true }));
  for (let i = 0; i < 20; i++) {
    t = performance.now();
    flushSync(arrowKey(i));
    arrowsJs.push(performance.now() - t);
    settleLayout(grid);
    arrowsLayout.push(performance.now() - t - arrowsJs[i]);
    await nextFrame();
    arrows.push(performance.now() - t);
  }
  const arrowsInFrame: number[] = [];
  for (let i = 0; i < 20; i++) arrowsInFrame.push(await inFrame(arrowKey(i)));
  flushSync(() => grid.dispatchEvent(new KeyboardEvent('keydown', { key: 'F2', bubbles: true, cancelable: true })));
  await nextFrame();
  const input = host.querySelector('.dg-in') as HTMLInputElement;
  const keys: number[] = [];
  const keysJs: number[] = [];
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  const keysLayout: number[] = [];
  const keystroke = (i: number) => () => {
    setValue.call(input, input.value + String(i % 10));
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  for (let i = 0; i < 20; i++) {
    t = performance.now();
    flushSync(keystroke(i));
    keysJs.push(performance.now() - t);
    settleLayout(grid);
    keysLayout.push(performance.now() - t - keysJs[i]);
    await nextFrame();
    keys.push(performance.now() - t);
  }
  const keysInFrame: number[] = [];
  for (let i = 0; i < 20; i++) keysInFrame.push(await inFrame(keystroke(i)));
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
    arrowLayoutMs: median(arrowsLayout), arrowInFrameMs: median(arrowsInFrame),
    keystrokeLayoutMs: median(keysLayout), keystrokeInFrameMs: median(keysInFrame),
  };
}

async function run() {
  // `?keys` (run.mjs --keys) times the grid alone, without the engine's rows.
  const engine = new URLSearchParams(location.search).has('keys') ? [] : await engineRows(nextFrame);
  const grid = await timeGrid();
  return { engine, grid };
}

(window as unknown as { runTallixBench: typeof run }).runTallixBench = run;
(window as unknown as { runGridBench: typeof gridRows }).runGridBench = gridRows;
