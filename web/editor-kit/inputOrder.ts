// Keys typed before a click go where the caret was before it. The engine hands keys and
// mouse events to the page from two queues, each waiting until the page has taken the
// event before: while the page is held (a keystroke in a long document, a batch of an
// opening body), a click made after some keys can reach it before them, and those keys
// would land at the click. Every event keeps the time it was made, so a key made before
// the last click is put where the caret stood when that click was made.
import type { Editor } from '@tiptap/core';
import { TextSelection, type Transaction } from '@tiptap/pm/state';

// A click is compared with keys for this long; later keys are all newer than it.
const CLICK_KEPT_MS = 10_000;

interface Click {
  /** When the press was made (the event's time stamp). */
  readonly at: number;
  /** The caret before the press, mapped through every change since. */
  anchor: number;
  head: number;
}

/** Watches `editor` for keys that a click overtook; answers how to stop. */
export function keepInputOrder(editor: Editor): () => void {
  const { view } = editor;
  const dom = view.dom;
  let click: Click | null = null;
  // Where the click put the caret, while an overtaken key has moved it away.
  let clicked: { anchor: number; head: number } | null = null;
  let restore: ReturnType<typeof setTimeout> | null = null;

  const setCaret = (anchor: number, head: number) => {
    const { doc } = view.state;
    const size = doc.content.size;
    const selection = TextSelection.create(doc, Math.min(anchor, size), Math.min(head, size));
    if (!selection.eq(view.state.selection)) view.dispatch(view.state.tr.setSelection(selection).setMeta('addToHistory', false));
  };
  const putBack = () => {
    restore = null;
    if (clicked && !editor.isDestroyed) setCaret(clicked.anchor, clicked.head);
    clicked = null;
  };

  const onMouseDown = (event: MouseEvent) => {
    if (restore !== null) {
      clearTimeout(restore);
      putBack();
    }
    const { selection } = view.state;
    const inside = event.target instanceof Node && dom.contains(event.target);
    click = inside && view.hasFocus() && selection instanceof TextSelection
      ? { at: event.timeStamp, anchor: selection.anchor, head: selection.head }
      : null;
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (!click || view.composing) return;
    if (event.timeStamp >= click.at || event.timeStamp < click.at - CLICK_KEPT_MS) {
      // Made after the click: so is everything from here on.
      if (event.timeStamp >= click.at) click = null;
      return;
    }
    // Made before the click: where the caret was then, and back to the click's place after.
    const { selection } = view.state;
    if (!clicked) clicked = { anchor: selection.anchor, head: selection.head };
    setCaret(click.anchor, click.head);
    if (restore !== null) clearTimeout(restore);
    restore = setTimeout(putBack, 0);
  };
  const onTransaction = ({ transaction }: { transaction: Transaction }) => {
    if (!transaction.docChanged) return;
    const map = (pos: number) => transaction.mapping.map(pos, 1);
    if (click) {
      click.anchor = map(click.anchor);
      click.head = map(click.head);
    }
    if (clicked) clicked = { anchor: map(clicked.anchor), head: map(clicked.head) };
  };

  window.addEventListener('mousedown', onMouseDown, true);
  dom.addEventListener('keydown', onKeyDown, true);
  editor.on('transaction', onTransaction);
  return () => {
    if (restore !== null) clearTimeout(restore);
    window.removeEventListener('mousedown', onMouseDown, true);
    dom.removeEventListener('keydown', onKeyDown, true);
    editor.off('transaction', onTransaction);
  };
}
