// A long body opens a run of blocks at a time: the first run is drawn at once and
// the rest follow between frames, so the start of the document shows in the time a
// short one takes instead of after the whole has been parsed, drawn and laid out.
// The document is whole again when the last run is in; whatever reads it whole
// before then (a save, an export, closing) first takes in the rest at once.
import { createDocument, type Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { splitTopLevelBlocks } from './htmlBlocks';

/** Bodies at least this long open in runs. */
export const RUNS_FROM = 2 ** 20;
// About a screenful and more of text a run; the first is all that waits for the first paint.
const RUN_CHARS = 32 * 1024;
// How long a turn parses runs. Each turn's update of the view costs time in
// proportion to the whole document so far, so as the document grows a turn parses
// for longer (half the last update), up to a bound that keeps the page answering.
const SLICE_MS = 30;
const LONGEST_SLICE_MS = 150;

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
  /** Takes in every run left, now. */
  finish(): void;
  /** Stops taking in runs (the editor is going). */
  stop(): void;
}

/**
 * Adds `runs` to the end of `editor`'s document, a turn at a time between frames,
 * then calls `onDone` (also when finish() takes in the rest).
 */
export function loadRuns(editor: Editor, runs: readonly string[], onDone: () => void): RunLoader {
  let next = 0;
  let changed = false;
  let frame: number | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let slice = SLICE_MS;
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
  };
  const take = (until: number) => {
    const nodes: PMNode[] = [];
    do createDocument(runs[next++], editor.schema).forEach((node) => nodes.push(node));
    while (next < runs.length && performance.now() < until);
    const { tr } = editor.state;
    tr.insert(tr.doc.content.size, nodes);
    const drawn = performance.now();
    editor.view.dispatch(tr.setMeta(RUN_META, true).setMeta('addToHistory', false).setMeta('preventUpdate', true));
    slice = Math.min(LONGEST_SLICE_MS, Math.max(SLICE_MS, (performance.now() - drawn) / 2));
  };
  const turn = () => {
    timer = null;
    if (editor.isDestroyed) return end();
    take(performance.now() + slice);
    if (next < runs.length) schedule();
    else {
      end();
      onDone();
    }
  };
  // After the next frame, so that each turn's blocks are painted before the next is taken.
  const schedule = () => {
    frame = requestAnimationFrame(() => {
      frame = null;
      timer = setTimeout(turn, 0);
    });
  };
  if (runs.length > 0) schedule();
  else end();

  return {
    get done() {
      return next >= runs.length;
    },
    get changed() {
      return changed;
    },
    finish() {
      if (next >= runs.length || editor.isDestroyed) return;
      cancel();
      take(Infinity);
      end();
      onDone();
    },
    stop: end,
  };
}
