// A long body opens a run of blocks at a time: the first run is drawn at once and
// the rest follow between frames, so the start of the document shows in the time a
// short one takes instead of after the whole has been parsed, drawn and laid out.
// The document is whole again when the last run is in. A save before then writes the
// part taken in followed by the runs not yet in exactly as read: the runs are cut so
// that parsing them one after another gives what parsing the whole gives.
import { createDocument, type Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { keepAsRead } from './documentHtml';
import { splitTopLevelBlocks } from './htmlBlocks';
import { savesRunning } from './pendingSaves';

/** Bodies at least this long open in runs. */
export const RUNS_FROM = 2 ** 20;
// About a screenful and more of text a run; the first is all that waits for the first paint.
const RUN_CHARS = 32 * 1024;
// Runs are parsed a slice of time at a time, between which the page answers. Adding
// blocks to the view costs time in proportion to the whole document so far, so the
// parsed blocks go in together once they are a share of what is already there: the
// page then pays that cost a few dozen times, not once a run.
const SLICE_MS = 50;
const BATCH_SHARE = 0.1;
const FEWEST_IN_BATCH = 200;
// The host takes a large write in parts, each waiting for the page: no batch goes in
// while a write runs, so a save at exit is not held up by the opening.
const WRITE_RETRY_MS = 50;
// While the page is held, the engine delivers keys and mouse events from separate
// queues: a click made during a long batch can reach the page before the keys typed
// ahead of it, and the keys then land where the caret was. So nothing is parsed or
// added while the user is at work: only once keys and buttons have been still this
// long, never while a button is held or a composition is open.
const STILL_MS = 1000;
// A press whose release went elsewhere (another window) stops counting as held after this.
const HELD_AT_MOST_MS = 10_000;
// Someone waiting for the whole (select all) gets batches back to back, with the page
// answering between them. Each block costs the engine about half a millisecond to add,
// and each batch a cost that grows with the document: batches of a hundredth of what is
// in, and no fewer blocks than this, hold the page a few hundred milliseconds at most
// while the whole comes in about as soon as in one task.
const HURRIED_SHARE = 0.01;
const FEWEST_HURRIED = 200;
// Text is laid out in time to its length, and a run of one huge paragraph is worth
// thousands of blocks: a batch also ends at this many characters of the body, whole runs
// and one at least, so a body of a few huge paragraphs comes in a few at a time.
const BATCH_CHARS = 2 * 1024 * 1024;
const INPUTS = ['keydown', 'keyup', 'mousedown', 'mouseup', 'touchstart', 'touchend', 'compositionstart', 'compositionend'] as const;

/** Marks the transactions that add runs: not edits, so neither saved nor undone. */
export const RUN_META = 'marluneOpeningRun';

/** The body's HTML as runs of whole blocks, the first to open with; one run when it is short or cannot be cut. */
export function openingRuns(html: string): string[] {
  return html.length >= RUNS_FROM ? splitTopLevelBlocks(html, RUN_CHARS) : [html];
}

export interface RunLoader {
  /** Whether every run is in. */
  readonly done: boolean;
  /** Whether anything but the runs changed the document while they came in. */
  readonly changed: boolean;
  /** The HTML of the runs not yet in the document, exactly as read. */
  rest(): string;
  /** Takes in every run left, now. */
  finish(): void;
  /** Takes in the runs left as fast as the page answers, without waiting for keys to be still. */
  hurry(): void;
  /** Waits for keys and buttons to be still again between batches, as before hurry(). */
  calm(): void;
  /** Stops taking in runs (the editor is going). */
  stop(): void;
}

/**
 * Adds `runs` to the end of `editor`'s document, parsed between frames and added in batches,
 * then calls `onDone` (also when finish() takes in the rest).
 */
export function loadRuns(editor: Editor, runs: readonly string[], onDone: () => void): RunLoader {
  // Runs before `next` are parsed; those before `taken` are in the document.
  let next = 0;
  let taken = 0;
  let changed = false;
  let frame: number | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  // The blocks of each run parsed and not yet in, a list a run: a batch takes whole runs,
  // so that `taken` always says which runs the document holds.
  const parsed: PMNode[][] = [];
  let parsedBlocks = 0;
  let parsedChars = 0;
  let hurried = false;
  const hurriedBatch = () => Math.max(FEWEST_HURRIED, editor.state.doc.childCount * HURRIED_SHARE);
  // When keys or buttons last moved, and since when a button is held (null: none).
  let lastInput = -Infinity;
  let heldSince: number | null = null;
  const onInput = (event: Event) => {
    lastInput = Date.now();
    if (event.type === 'mousedown' || event.type === 'touchstart') heldSince = lastInput;
    else if (event.type === 'mouseup' || event.type === 'touchend') heldSince = null;
  };
  const onMove = (event: MouseEvent) => {
    if (heldSince !== null && event.buttons === 0) heldSince = null;
  };
  for (const name of INPUTS) window.addEventListener(name, onInput, true);
  window.addEventListener('mousemove', onMove, true);
  /** How long to wait before the next step may run; 0 when it may run now. */
  const waitForStill = () => {
    const now = Date.now();
    if (heldSince !== null && now - heldSince < HELD_AT_MOST_MS) return STILL_MS;
    if (editor.view.composing) return STILL_MS;
    return Math.max(0, lastInput + STILL_MS - now);
  };
  const watch = ({ transaction }: { transaction: { docChanged: boolean; getMeta: (key: string) => unknown } }) => {
    if (transaction.docChanged && !transaction.getMeta(RUN_META)) changed = true;
  };
  editor.on('transaction', watch);

  const cancel = () => {
    if (frame !== null) cancelAnimationFrame(frame);
    if (timer !== null) clearTimeout(timer);
    frame = timer = null;
  };
  const end = () => {
    cancel();
    editor.off('transaction', watch);
    for (const name of INPUTS) window.removeEventListener(name, onInput, true);
    window.removeEventListener('mousemove', onMove, true);
  };
  const parse = (until: number) => {
    do {
      const blocks: PMNode[] = [];
      const run = runs[next++];
      createDocument(run, editor.schema).forEach((node) => void blocks.push(node));
      // These runs follow the body's first, which the editor opened with.
      keepAsRead(blocks, run, { first: false, last: next === runs.length });
      parsed.push(blocks);
      parsedBlocks += blocks.length;
      parsedChars += run.length;
    } while (next < runs.length && performance.now() < until && parsedChars < BATCH_CHARS);
  };
  /** Adds the first `count` runs parsed (all by default), and no part of a run. */
  const add = (count = parsed.length) => {
    const batch = parsed.splice(0, count).flat();
    parsedBlocks -= batch.length;
    for (let i = taken; i < taken + count; i++) parsedChars -= runs[i].length;
    const { tr } = editor.state;
    tr.insert(tr.doc.content.size, batch);
    editor.view.dispatch(tr.setMeta(RUN_META, true).setMeta('addToHistory', false).setMeta('preventUpdate', true));
    taken += count;
  };
  /** How many of the runs parsed make the next batch: whole runs up to `size` blocks and BATCH_CHARS characters, at least one. */
  const batchRuns = (size: number) => {
    let count = 0;
    for (let blocks = 0, chars = 0; count < parsed.length; count++) {
      blocks += parsed[count].length;
      chars += runs[taken + count].length;
      if (count > 0 && (blocks > size || chars > BATCH_CHARS)) break;
    }
    return count;
  };
  const turn = () => {
    timer = null;
    if (editor.isDestroyed) return end();
    if (savesRunning()) {
      timer = setTimeout(turn, WRITE_RETRY_MS);
      return;
    }
    const wait = hurried ? 0 : waitForStill();
    if (wait > 0) {
      timer = setTimeout(turn, wait);
      return;
    }
    if (next < runs.length && parsedChars < BATCH_CHARS && !(hurried && parsedBlocks >= hurriedBatch())) parse(performance.now() + SLICE_MS);
    const parsedAll = next >= runs.length;
    const batch = hurried ? hurriedBatch() : Math.max(FEWEST_IN_BATCH, editor.state.doc.childCount * BATCH_SHARE);
    if (!parsedAll && parsedBlocks < batch && parsedChars < BATCH_CHARS) {
      timer = setTimeout(turn, 0);
      return;
    }
    add(batchRuns(hurried ? batch : Infinity));
    const last = parsedAll && parsed.length === 0;
    if (!last) afterFrame();
    else {
      end();
      onDone();
    }
  };
  // After the next frame, so that the blocks just added are painted before more are parsed.
  const afterFrame = () => {
    frame = requestAnimationFrame(() => {
      frame = null;
      timer = setTimeout(turn, 0);
    });
  };
  if (runs.length > 0) afterFrame();
  else end();

  return {
    get done() {
      return next >= runs.length && parsed.length === 0;
    },
    get changed() {
      return changed;
    },
    rest: () => runs.slice(taken).join(''),
    hurry() {
      if (hurried || (next >= runs.length && parsed.length === 0) || editor.isDestroyed) return;
      hurried = true;
      if (frame === null && timer !== null) {
        cancel();
        timer = setTimeout(turn, 0);
      }
    },
    calm() {
      hurried = false;
    },
    finish() {
      if ((next >= runs.length && parsed.length === 0) || editor.isDestroyed) return;
      cancel();
      if (next < runs.length) parse(Infinity);
      add();
      end();
      onDone();
    },
    stop: end,
  };
}
