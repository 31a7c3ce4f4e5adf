// The sheet grid at the sizes users reach, in the real web engine: a 2,000-column sheet opened
// and edited beside a 10-column sheet of as many cells, and the grid scrolled through 100,000
// and 1,000,000 rows beside a least windowed grid of the same cells (plain DOM, the grid's own
// row and cell classes, no headers) in the same page. Each figure is to the next painted frame.
import { createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { columnName } from '../../web/documents/sheet/cellKeys';
import { SheetEditor } from '../../web/tallix/SheetEditor';
import { checkDocumentText, checkSheetBody } from '../../web/documents/openLimits';
import type { SheetBody, TallixDocument } from '../../web/documents/types';
import { openSheetBody } from '../../web/tallix/sheetBody';

const nextFrame = () => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const WIDTH = 116;
const HEIGHT = 30;

/** Numbers, a word in every fifth column and a formula in every tenth, in `filled` columns. */
function sheet(cols: number, rows: number, filled = cols): SheetBody {
  const cells: Record<string, string> = {};
  const words = ['north', 'south', 'east', 'west', 'stock', 'order', 'paid', 'open'];
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < filled; c++) {
      const key = columnName(c) + String(r + 1);
      if (c % 10 === 9) cells[key] = `=${columnName(c - 1)}${r + 1}*2`;
      else if (c % 5 === 4) cells[key] = words[(r + c) % words.length];
      else cells[key] = String(((r * 31 + c * 17) % 997) + 1);
    }
  }
  return { cols, rows, colWidths: Array(cols).fill(WIDTH), rowHeights: Array(rows).fill(HEIGHT), cells };
}

function host(): HTMLElement {
  const el = document.getElementById('root')!;
  el.style.cssText = 'height: 800px; width: 1200px; display: flex; flex-direction: column;';
  return el;
}

/**
 * The time spent in animation-frame callbacks while it is on: the grid draws a scroll there
 * (React's own profiler is off in a release build).
 */
function frameScripts() {
  const real = window.requestAnimationFrame.bind(window);
  let ms = 0;
  window.requestAnimationFrame = (cb) =>
    real((t) => {
      const start = performance.now();
      try {
        cb(t);
      } finally {
        ms += performance.now() - start;
      }
    });
  return {
    take: () => {
      const out = ms;
      ms = 0;
      return out;
    },
    stop: () => {
      window.requestAnimationFrame = real;
    },
  };
}

function mountEditor(el: HTMLElement, body: SheetBody): Root {
  const doc = {
    id: 'dgridbench', kind: 'tallix', preset: 'spreadsheet', title: 'Bench', updated: 0, path: '', cloud: false, body,
  } as TallixDocument;
  const root = createRoot(el);
  flushSync(() => root.render(createElement(SheetEditor, { doc, onBack: () => {}, share: null })));
  return root;
}

const key = (el: Element, k: string, init: KeyboardEventInit = {}) =>
  el.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...init }));

/** Opening to the first painted frame, then one edit: a key starts it, Enter commits it. */
async function openAndEdit(body: SheetBody) {
  const el = host();
  let t = performance.now();
  const root = mountEditor(el, body);
  const openJsMs = performance.now() - t;
  await nextFrame();
  const openMs = performance.now() - t;
  const grid = el.querySelector('.dg-grid') as HTMLElement;
  grid.focus();
  const edits: number[] = [];
  const editJs: number[] = [];
  for (let i = 0; i < 3; i++) {
    flushSync(() => key(grid, String(i + 1)));
    await nextFrame();
    const input = el.querySelector('.dg-in') as HTMLInputElement;
    t = performance.now();
    flushSync(() => key(input, 'Enter'));
    editJs.push(performance.now() - t);
    await nextFrame();
    edits.push(performance.now() - t);
  }
  const cellsInPage = el.querySelectorAll('.dg-cell').length;
  root.unmount();
  await nextFrame();
  return { openMs, openJsMs, editMs: median(edits), editJsMs: median(editJs), cellsInPage };
}

/** The least windowed grid: rows and columns in view plus a margin, rebuilt at each scroll. */
function leastGrid(el: HTMLElement, body: SheetBody) {
  const scroll = document.createElement('div');
  scroll.className = 'dg-scroll';
  const grid = document.createElement('div');
  grid.className = 'dg-grid';
  grid.style.width = `${body.cols * WIDTH}px`;
  grid.style.height = `${body.rows * HEIGHT}px`;
  scroll.append(grid);
  const editor = document.createElement('div');
  editor.className = 'editor sheet-editor';
  editor.append(scroll);
  el.append(editor);
  // Rows still in the window are kept; only those coming in are built.
  let drawn = new Map<number, HTMLElement>();
  let drawnCols = '';
  const draw = () => {
    const top = scroll.scrollTop;
    const first = Math.max(0, Math.floor(top / HEIGHT) - 8);
    const last = Math.min(body.rows, Math.ceil((top + scroll.clientHeight) / HEIGHT) + 8);
    const c0 = Math.max(0, Math.floor(scroll.scrollLeft / WIDTH) - 2);
    const c1 = Math.min(body.cols, Math.ceil((scroll.scrollLeft + scroll.clientWidth) / WIDTH) + 2);
    if (drawnCols !== `${c0}:${c1}`) drawn = new Map();
    drawnCols = `${c0}:${c1}`;
    const next = new Map<number, HTMLElement>();
    for (let r = first; r < last; r++) {
      let row = drawn.get(r);
      if (!row) {
        row = document.createElement('div');
        row.className = 'dg-row';
        row.style.cssText = `position: absolute; top: ${r * HEIGHT}px; left: ${c0 * WIDTH}px; height: ${HEIGHT}px`;
        for (let c = c0; c < c1; c++) {
          const k = columnName(c) + String(r + 1);
          const cell = document.createElement('div');
          cell.className = 'dg-cell';
          cell.style.width = `${WIDTH}px`;
          cell.dataset.key = k;
          const val = document.createElement('span');
          val.className = 'dg-val';
          val.textContent = body.cells[k] ?? '';
          cell.append(val);
          row.append(cell);
        }
        grid.append(row);
      }
      next.set(r, row);
    }
    for (const [r, row] of drawn) if (!next.has(r)) row.remove();
    drawn = next;
  };
  const out = { scroll, remove: () => editor.remove(), scriptMs: 0 };
  scroll.addEventListener(
    'scroll',
    () => {
      const t = performance.now();
      draw();
      out.scriptMs += performance.now() - t;
    },
    { passive: true },
  );
  draw();
  return out;
}

let framesPerStep: number[] = [];

/**
 * Pages down from the middle of the sheet: each step sets the scroll offset and waits for
 * painted frames until the cell at the view's bottom edge is in the page.
 */
async function scrollFrames(scroll: HTMLElement, rows: number): Promise<number[]> {
  const steps: number[] = [];
  let frames = 0;
  const page = scroll.clientHeight - 60;
  scroll.scrollTop = Math.floor(rows / 2) * HEIGHT;
  await nextFrame();
  await nextFrame();
  for (let i = 0; i < 24; i++) {
    const t = performance.now();
    scroll.scrollTop += page;
    const bottom = Math.floor((scroll.scrollTop + scroll.clientHeight - 60) / HEIGHT);
    for (let f = 0; f < 10; f++) {
      await nextFrame();
      frames++;
      if (scroll.querySelector(`[data-key="B${bottom + 1}"]`)) break;
    }
    steps.push(performance.now() - t);
  }
  framesPerStep.push(frames / steps.length);
  return steps;
}

async function scrollRow(rows: number, filled: number) {
  const body = sheet(10, rows, filled);
  const el = host();
  const ours: number[] = [];
  const least: number[] = [];
  const scriptMs: number[] = [];
  const leastScriptMs: number[] = [];
  const oursFrames: number[] = [];
  const leastFrames: number[] = [];
  for (let round = 0; round < 3; round++) {
    framesPerStep = oursFrames;
    const root = mountEditor(el, body);
    await nextFrame();
    const scripts = frameScripts();
    const frames = await scrollFrames(el.querySelector('.dg-scroll') as HTMLElement, rows);
    scriptMs.push(scripts.take() / frames.length);
    scripts.stop();
    ours.push(...frames);
    root.unmount();
    await nextFrame();
    const g = leastGrid(el, body);
    await nextFrame();
    framesPerStep = leastFrames;
    const steps = await scrollFrames(g.scroll, rows);
    least.push(...steps);
    leastScriptMs.push(g.scriptMs / steps.length);
    g.remove();
    await nextFrame();
  }
  return {
    rows, oursMs: median(ours), leastMs: median(least), scriptMs: median(scriptMs), leastScriptMs: median(leastScriptMs),
    oursFrames: median(oursFrames), leastFrames: median(leastFrames),
  };
}

/**
 * Where opening a sheet's file goes, step by step: the text parsed, its size checked, the
 * editor's body made from it, and the editor mounted to its first painted frame.
 */
async function openPhases(cols: number, rows: number, filled: number) {
  const text = JSON.stringify({ id: 'dphases', kind: 'tallix', preset: 'spreadsheet', title: 'Large', updated: 0, cloud: false, body: sheet(cols, rows, filled) });
  let t = performance.now();
  const doc = JSON.parse(text) as TallixDocument;
  const parseMs = performance.now() - t;
  t = performance.now();
  checkDocumentText(text);
  checkSheetBody(doc.body);
  const checkMs = performance.now() - t;
  t = performance.now();
  openSheetBody(doc.body);
  const bodyMs = performance.now() - t;
  const el = host();
  t = performance.now();
  const root = mountEditor(el, doc.body as SheetBody);
  const mountJsMs = performance.now() - t;
  await nextFrame();
  const mountMs = performance.now() - t;
  root.unmount();
  await nextFrame();
  return { cols, rows, cells: rows * filled, chars: text.length, parseMs, checkMs, bodyMs, mountJsMs, mountMs };
}

/** Every row, or only those named by the address's `only` (phases, open or scroll). */
export async function gridRows() {
  const only = new URLSearchParams(location.search).get('only');
  const wants = (part: string) => only === null || only === part;
  const phases = wants('phases') ? [await openPhases(26, 100_000, 20), await openPhases(10, 1_000_000, 1)] : [];
  let wide = null;
  let narrow = null;
  if (wants('open')) {
    // In turns, so that neither pays alone for the page warming up; nine of each, since
    // a collection of the rows before can land on any one of them.
    const wides = [];
    const narrows = [];
    for (let i = 0; i < 9; i++) {
      wides.push(await openAndEdit(sheet(2000, 100)));
      narrows.push(await openAndEdit(sheet(10, 20_000)));
    }
    const mid = <T extends { openMs: number }>(xs: T[]) => [...xs].sort((a, b) => a.openMs - b.openMs)[xs.length >> 1];
    wide = { ...mid(wides), editMs: median(wides.map((w) => w.editMs)), editJsMs: median(wides.map((w) => w.editJsMs)) };
    narrow = { ...mid(narrows), editMs: median(narrows.map((w) => w.editMs)), editJsMs: median(narrows.map((w) => w.editJsMs)) };
  }
  const scroll = wants('scroll') ? [await scrollRow(100_000, 10), await scrollRow(1_000_000, 3)] : [];
  return { phases, wide, narrow, scroll };
}
