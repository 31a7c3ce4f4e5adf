// Keys typed before a click go where the caret was before it. The engine hands keys and
// mouse events to the page from two queues, each waiting until the page has taken the
// event before: while the page is held (a keystroke in a long document, a batch of an
// opening body), a click made after some keys can reach it before them, and those keys
// would land at the click. Every event keeps the time it was made, so a key made before
// the last click is applied where the caret stood when the click was made, and the caret
// stays where the click put it.
import type { Editor } from '@tiptap/core';
import { TextSelection, type Transaction } from '@tiptap/pm/state';
import { canSplit } from '@tiptap/pm/transform';

// A click is compared with keys for this long; later keys are all newer than it.
const CLICK_KEPT_MS = 10_000;

interface Click {
  /** When the press was made (the event's time stamp). */
  readonly at: number;
  /** The selection before the press, mapped through every change since. */
  from: number;
  to: number;
}

/** The change a key made before the click makes at `from`…`to`, or null when it is not one of those kept in order. */
function keyChange(event: KeyboardEvent, tr: Transaction, from: number, to: number): Transaction | null {
  if (event.ctrlKey || event.metaKey || event.altKey) return null;
  const { doc } = tr;
  const $from = doc.resolve(from);
  if (!$from.parent.isTextblock || !doc.resolve(to).sameParent($from)) return null;
  if ([...event.key].length === 1) return tr.insertText(event.key, from, to);
  if (event.key === 'Backspace') {
    if (from < to) return tr.delete(from, to);
    return $from.parentOffset > 0 ? tr.delete(from - 1, from) : null;
  }
  if (event.key === 'Delete') {
    if (from < to) return tr.delete(from, to);
    return $from.parentOffset < $from.parent.content.size ? tr.delete(from, from + 1) : null;
  }
  if (event.key === 'Enter' && !event.shiftKey) {
    if (from < to) tr.delete(from, to);
    return canSplit(tr.doc, from) ? tr.split(from) : null;
  }
  return null;
}

/** Watches `editor` for keys that a click overtook; answers how to stop. */
export function keepInputOrder(editor: Editor): () => void {
  const { view } = editor;
  const dom = view.dom;
  let click: Click | null = null;

  const onMouseDown = (event: MouseEvent) => {
    const { selection } = view.state;
    const inside = event.target instanceof Node && dom.contains(event.target);
    click = inside && view.hasFocus() && selection instanceof TextSelection
      ? { at: event.timeStamp, from: selection.from, to: selection.to }
      : null;
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (!click || view.composing || event.isComposing) return;
    if (event.timeStamp >= click.at) {
      // Made after the click: so is every key from here on.
      click = null;
      return;
    }
    if (event.timeStamp < click.at - CLICK_KEPT_MS) return;
    const tr = keyChange(event, view.state.tr, click.from, click.to);
    // A modifier alone changes nothing; other keys act where the caret is now.
    if (!tr) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    view.dispatch(tr);
  };
  const onTransaction = ({ transaction }: { transaction: Transaction }) => {
    if (!click || !transaction.docChanged) return;
    click.from = transaction.mapping.map(click.from, 1);
    click.to = Math.max(click.from, transaction.mapping.map(click.to, 1));
  };

  window.addEventListener('mousedown', onMouseDown, true);
  dom.addEventListener('keydown', onKeyDown, true);
  editor.on('transaction', onTransaction);
  return () => {
    window.removeEventListener('mousedown', onMouseDown, true);
    dom.removeEventListener('keydown', onKeyDown, true);
    editor.off('transaction', onTransaction);
  };
}
