// The sheet grid at the sizes users reach, in the real web engine: a 2,000-column sheet opened
// and edited beside a 10-column sheet of as many cells, and the grid scrolled through 100,000
// and 1,000,000 rows beside a least windowed grid of the same cells (plain DOM, the grid's own
// row and cell classes, no headers) in the same page. Each figure is to the next painted frame.
import { createElement, Profiler } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { columnName } from '../../web/documents/formula';
import { SheetEditor } from '../../web/tallix/SheetEditor';
import type { SheetBody, TallixDocument } from '../../web/documents';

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

/** React's own account of the commits of what it wraps, summed until read. */
function commits() {
  let ms = 0;
  let count = 0;
  return {
    onRender: (_id: string, _phase: string, actual: number) => {
      ms += actual;
      count++;
    },
    take: () => {
      const out = { ms, count };
      ms = 0;
      count = 0;
      return out;
    },
  };
}

function mountEditor(el: HTMLElement, body: SheetBody, onRender: (id: string, phase: string, actual: number) => void): Root {
  const doc = {
    id: 'dgridbench', kind: 'tallix', preset: 'spreadsheet', title: 'Bench', updated: 0, path: '', cloud: false, body,
  } as TallixDocument;
  const root = createRoot(el);
  flushSync(() =>
    root.render(createElement(Profiler, { id: 'sheet', onRender }, createElement(SheetEditor, { doc, onBack: () => {}, share: null }))),
  );
  return root;
}

const key = (el: Element, k: string, init: KeyboardEventInit = {}) =>
  el.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...init }));

/** Opening to the first painted frame, then one edit: a key starts it, Enter commits it. */
async function openAndEdit(body: SheetBody) {
  const el = host();
  const prof = commits();
  let t = performance.now();
  const root = mountEditor(el, body, prof.onRender);
  const openJsMs = performance.now() - t;
  await nextFrame();
  const openMs = performance.now() - t;
  const openCommit = prof.take();
  const grid = el.querySelector('.dg-grid') as HTMLElement;
  grid.focus();
  const edits: number[] = [];
  const editCommits: number[] = [];
  for (let i = 0; i < 3; i++) {
    flushSync(() => key(grid, String(i + 1)));
    await nextFrame();
    const input = el.querySelector('.dg-in') as HTMLInputElement;
    prof.take();
    t = performance.now();
    flushSync(() => key(input, 'Enter'));
    await nextFrame();
    edits.push(performance.now() - t);
    editCommits.push(prof.take().ms);
  }
  const cellsInPage = el.querySelectorAll('.dg-cell').length;
  root.unmount();
  await nextFrame();
  return { openMs, openJsMs, openCommitMs: openCommit.ms, editMs: median(edits), editCommitMs: median(editCommits), cellsInPage };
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
  const draw = () => {
    const top = scroll.scrollTop;
    const first = Math.max(0, Math.floor(top / HEIGHT) - 8);
    const last = Math.min(body.rows, Math.ceil((top + scroll.clientHeight) / HEIGHT) + 8);
    const c0 = Math.max(0, Math.floor(scroll.scrollLeft / WIDTH) - 2);
    const c1 = Math.min(body.cols, Math.ceil((scroll.scrollLeft + scroll.clientWidth) / WIDTH) + 2);
    const rows: HTMLElement[] = [];
    for (let r = first; r < last; r++) {
      const row = document.createElement('div');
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
      rows.push(row);
    }
    grid.replaceChildren(...rows);
  };
  scroll.addEventListener('scroll', draw, { passive: true });
  draw();
  return { scroll, remove: () => editor.remove() };
}

/**
 * Pages down from the middle of the sheet: each step sets the scroll offset and waits for
 * painted frames until the cell at the view's bottom edge is in the page.
 */
async function scrollFrames(scroll: HTMLElement, rows: number): Promise<number[]> {
  const steps: number[] = [];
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
      if (scroll.querySelector(`[data-key="B${bottom + 1}"]`)) break;
    }
    steps.push(performance.now() - t);
  }
  return steps;
}

async function scrollRow(rows: number, filled: number) {
  const body = sheet(10, rows, filled);
  const el = host();
  const ours: number[] = [];
  const least: number[] = [];
  const prof = commits();
  const commitMs: number[] = [];
  for (let round = 0; round < 3; round++) {
    const root = mountEditor(el, body, prof.onRender);
    await nextFrame();
    prof.take();
    const frames = await scrollFrames(el.querySelector('.dg-scroll') as HTMLElement, rows);
    commitMs.push(prof.take().ms / frames.length);
    ours.push(...frames);
    root.unmount();
    await nextFrame();
    const g = leastGrid(el, body);
    await nextFrame();
    least.push(...(await scrollFrames(g.scroll, rows)));
    g.remove();
    await nextFrame();
  }
  return { rows, oursMs: median(ours), leastMs: median(least), commitMs: median(commitMs) };
}

export async function gridRows() {
  const wide = await openAndEdit(sheet(2000, 100));
  const narrow = await openAndEdit(sheet(10, 20_000));
  const scroll = [await scrollRow(100_000, 10), await scrollRow(1_000_000, 3)];
  return { wide, narrow, scroll };
}
