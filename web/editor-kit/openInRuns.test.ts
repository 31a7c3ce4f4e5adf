// The loader hurried for select all: batches of whole runs, so a save meanwhile (the part
// in, then the runs not yet in as read) holds every block once.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { createDocument, Editor } from '@tiptap/core';
import Document from '@tiptap/extension-document';
import Paragraph from '@tiptap/extension-paragraph';
import Text from '@tiptap/extension-text';
import { loadRuns } from './openInRuns';

const run = (r: number, blocks: number) => Array.from({ length: blocks }, (_, i) => `<p>r${r}b${i}</p>`).join('');

let editor: Editor;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'Date'] });
  editor = new Editor({ extensions: [Document, Paragraph, Text], content: '<p>first</p>' });
});
afterEach(() => {
  editor.destroy();
  vi.useRealTimers();
});

it('takes whole runs a batch when hurried, and what is in plus the rest is the document as read', async () => {
  // Runs larger than a hurried batch's first size, so that a batch could cut one.
  const runs = [run(0, 150), run(1, 150), run(2, 150), run(3, 20)];
  const done = vi.fn();
  const loader = loadRuns(editor, runs, done);
  loader.hurry();
  const whole = createDocument('<p>first</p>' + runs.join(''), editor.schema);
  const seen: number[] = [];
  for (let i = 0; i < 20 && !loader.done; i++) {
    await vi.advanceTimersByTimeAsync(20);
    seen.push(editor.state.doc.childCount);
    const saved = createDocument(editor.getHTML() + loader.rest(), editor.schema);
    expect(saved.eq(whole)).toBe(true);
  }
  expect(done).toHaveBeenCalledOnce();
  expect(editor.state.doc.eq(whole)).toBe(true);
  // It came in more than one batch, each of whole runs: the first is one run, short of the batch's size.
  expect(seen[0]).toBe(151);
  for (const count of seen) expect([1, 151, 301, 451, 471]).toContain(count);
});

it('takes runs of huge paragraphs a few at a time, however few blocks they are', async () => {
  // Each run is one paragraph of over a million characters: two make more than a batch takes.
  const words = 'grey broke over the water '.repeat(45_000);
  const runs = [0, 1, 2, 3].map((r) => `<p>${r} ${words}</p>`);
  const done = vi.fn();
  const loader = loadRuns(editor, runs, done);
  const seen = [editor.state.doc.childCount];
  for (let i = 0; i < 40 && !loader.done; i++) {
    await vi.advanceTimersByTimeAsync(20);
    if (seen[seen.length - 1] !== editor.state.doc.childCount) seen.push(editor.state.doc.childCount);
  }
  expect(done).toHaveBeenCalledOnce();
  expect(seen).toEqual([1, 2, 3, 4, 5]);
});
