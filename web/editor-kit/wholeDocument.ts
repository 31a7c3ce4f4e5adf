// A long body comes into its editor in runs (openInRuns): until the last is in, the
// editor's document is only the start of it. Whatever reads the document whole (an
// export, a send to another app, the tests) reads it through here; reading the editor
// directly gives only what is in so far.
import type { Editor } from '@tiptap/core';

interface Rest {
  /** Brings all of the rest in at once. */
  take: () => void;
  /** Brings the rest in batches back to back, the page answering between them. */
  hurry: () => void;
  /** Told whether the editor is whole, or going with part of the body. */
  waiting: Array<(isWhole: boolean) => void>;
}

const rests = new WeakMap<Editor, Rest>();

/** The reason a read waiting for the whole gives when the editor went first. */
export const CLOSED_BEFORE_WHOLE = 'The document was closed before all of it had opened.';

/**
 * While `editor` is taking a body in: how to bring the rest in. Answers how to forget it,
 * once the editor is whole or is going with part of the body (`isWhole` false).
 */
export function holdRest(editor: Editor, take: () => void, hurry: () => void): (isWhole: boolean) => void {
  const rest: Rest = { take, hurry, waiting: [] };
  rests.set(editor, rest);
  return (isWhole) => {
    if (rests.get(editor) === rest) rests.delete(editor);
    for (const told of rest.waiting.splice(0)) told(isWhole);
  };
}

/** `editor`, with the whole of its document in, taken in at once if need be. */
export function whole(editor: Editor): Editor {
  rests.get(editor)?.take();
  return editor;
}

/**
 * The HTML of the whole document, as the editor writes it: now when it is all in, else
 * once the rest has come in (hurried meanwhile, so the page keeps answering). Empty once
 * the editor is gone; a wait that the editor's end cuts short fails.
 */
export function wholeHtmlSoon(editor: Editor | null): string | Promise<string> {
  if (!editor || editor.isDestroyed) return '';
  const rest = rests.get(editor);
  if (!rest) return editor.getHTML();
  return new Promise((resolve, reject) => {
    rest.waiting.push((isWhole) => (isWhole && !editor.isDestroyed ? resolve(editor.getHTML()) : reject(new Error(CLOSED_BEFORE_WHOLE))));
    rest.hurry();
  });
}

/** Hands `value` to `take` now, or once it has come. */
export function whenReady<T>(value: T | Promise<T>, take: (value: T) => void, onFailed: (err: unknown) => void = () => undefined): void {
  if (value instanceof Promise) value.then(take, onFailed);
  else take(value);
}

/** `f(value)`, now or once `value` has come. */
export const mapSoon = <T, U>(value: T | Promise<T>, f: (value: T) => U): U | Promise<U> => (value instanceof Promise ? value.then(f) : f(value));
