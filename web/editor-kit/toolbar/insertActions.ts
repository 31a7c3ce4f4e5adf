// The Insert menu's entries as editor operations. Each one checks that the
// editor offers the node it inserts: the note editor shows the same menu over
// an editor that keeps images and tables but makes none, and there those
// entries do nothing.
import { getMarkRange, type Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import type { Node as PmNode } from '@tiptap/pm/model';
import { fitsInDocument, TooLargeEdit } from '../../documents/openLimits';
import { offersCommand } from './offersCommand';

// Generous for what the file spells around a node's text or picture: its tags and their
// attributes, the escapes of the JSON it is saved in, and the file's other members.
const NODE_FRAME_CHARS = 96;
const FILE_FRAME_CHARS = 4096;

/**
 * About the length of the file `doc` is saved as, never much below it; the walk costs
 * far less than writing the body out, and the pictures are most of a large document.
 */
export function documentFileChars(doc: PmNode): number {
  let chars = FILE_FRAME_CHARS;
  doc.descendants((node) => {
    chars += NODE_FRAME_CHARS;
    if (node.isText) chars += 2 * (node.text?.length ?? 0);
    else if (typeof node.attrs.src === 'string') chars += node.attrs.src.length;
    return true;
  });
  return chars;
}

/** Inserts a picture; one that would make a file too large to open again is refused, aloud. */
export function insertImage(editor: Editor, dataUrl: string): boolean {
  if (!offersCommand(editor, 'setImage')) return false;
  if (!fitsInDocument(documentFileChars(editor.state.doc), dataUrl.length + NODE_FRAME_CHARS)) {
    // Told in a box of its own, as the other editors tell a refused edit.
    try {
      window.alert(TooLargeEdit.picture);
    } catch {
      // No alert in this page; the document is unchanged all the same.
    }
    return false;
  }
  return editor.chain().focus().setImage({ src: dataUrl }).run();
}

export function insertTable(editor: Editor): boolean {
  if (!offersCommand(editor, 'insertTable')) return false;
  return editor.chain().focus().insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run();
}

export function insertRule(editor: Editor): boolean {
  if (!editor.schema.nodes.horizontalRule) return false;
  return editor.chain().focus().setHorizontalRule().run();
}

/** The address of the first link in the selection, or of the link under a bare cursor. */
export function linkAtSelection(editor: Editor): string | null {
  const href = editor.getAttributes('link').href;
  return typeof href === 'string' ? href : null;
}

/**
 * Applies the answer of the link prompt: null (cancelled) does nothing, the
 * empty text removes the link, any other text sets it as written. The link
 * feature refuses addresses with a scheme outside its list.
 */
export function applyLinkAnswer(editor: Editor, answer: string | null): boolean {
  if (answer === null) return false;
  const type = editor.schema.marks.link;
  if (!type) return false;
  if (answer === '') return editor.chain().focus().unsetLink().run();
  if (!editor.can().setLink({ href: answer })) {
    editor.commands.focus();
    return false;
  }
  return editor
    .chain()
    .focus()
    .command(({ tr, state }) => {
      // A selection inside one link grows to that whole link, so the new address replaces it everywhere.
      const { $from, from, to } = state.selection;
      const mark = type.isInSet($from.marks()) ?? type.isInSet($from.nodeAfter?.marks ?? []);
      const range = mark ? getMarkRange($from, type, mark.attrs) : undefined;
      if (range && range.from <= from && to <= range.to) tr.setSelection(TextSelection.create(tr.doc, range.from, range.to));
      return true;
    })
    .setLink({ href: answer })
    .run();
}

/** Opens the system's file chooser for one image; calls back with it as a data URL. Cancelling calls nothing. */
export function chooseImageFile(onChosen: (dataUrl: string) => void): void {
  const input = document.createElement('input');
  input.type = 'file';
  input.accept = 'image/*';
  input.addEventListener('change', () => {
    const file = input.files?.[0];
    if (!file) return;
    const reader = new FileReader();
    reader.addEventListener('load', () => {
      if (typeof reader.result === 'string') onChosen(reader.result);
    });
    reader.readAsDataURL(file);
  });
  input.click();
}
