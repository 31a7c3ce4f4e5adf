// A long body opens a run of blocks at a time: the first run is drawn at once and
// the rest follow between frames, so the start of the document shows in the time a
// short one takes instead of after the whole has been parsed, drawn and laid out.
// The document is whole again when the last run is in. A save before then writes the
// part taken in followed by the runs not yet in exactly as read: the runs are cut so
// that parsing them one after another gives what parsing the whole gives.
import { createDocument, type Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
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
  const parsed: PMNode[] = [];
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
    do createDocument(runs[next++], editor.schema).forEach((node) => parsed.push(node));
    while (next < runs.length && performance.now() < until);
  };
  const add = () => {
    const { tr } = editor.state;
    tr.insert(tr.doc.content.size, parsed.splice(0));
    editor.view.dispatch(tr.setMeta(RUN_META, true).setMeta('addToHistory', false).setMeta('preventUpdate', true));
    taken = next;
  };
  const turn = () => {
    timer = null;
    if (editor.isDestroyed) return end();
    if (savesRunning()) {
      timer = setTimeout(turn, WRITE_RETRY_MS);
      return;
    }
    const wait = waitForStill();
    if (wait > 0) {
      timer = setTimeout(turn, wait);
      return;
    }
    parse(performance.now() + SLICE_MS);
    const last = next >= runs.length;
    if (!last && parsed.length < Math.max(FEWEST_IN_BATCH, editor.state.doc.childCount * BATCH_SHARE)) {
      timer = setTimeout(turn, 0);
      return;
    }
    add();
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
