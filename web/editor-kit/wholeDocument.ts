// A long body comes into its editor in runs (openInRuns): until the last is in, the
// editor's document is only the start of it. Whatever reads the document whole (an
// export, a send to another app, the tests) reads it through here, which takes the
// rest in first; reading the editor directly gives only what is in so far.
import type { Editor } from '@tiptap/core';

const rests = new WeakMap<Editor, () => void>();

/** While `editor` is taking a body in, `takeRest` brings in all of it at once. Answers how to forget it. */
export function holdRest(editor: Editor, takeRest: () => void): () => void {
  rests.set(editor, takeRest);
  return () => {
    if (rests.get(editor) === takeRest) rests.delete(editor);
  };
}

/** `editor`, with the whole of its document in. */
export function whole(editor: Editor): Editor {
  rests.get(editor)?.();
  return editor;
}

/** The HTML of the whole document, as the editor writes it; empty once the editor is gone. */
export const wholeHtml = (editor: Editor | null): string => (editor && !editor.isDestroyed ? whole(editor).getHTML() : '');
