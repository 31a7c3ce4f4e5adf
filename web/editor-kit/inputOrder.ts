// Keys typed before a click go where the caret was before it. The engine hands keys and
// mouse events to the page from two queues, each waiting until the page has taken the
// event before: while the page is held (a keystroke in a long document, a batch of an
// opening body), a click made after some keys can reach it before them, and those keys
// would land at the click. Every event keeps the time it was made, so a key made before
// the last click is applied where the caret stood at the time it was made (after the
// clicks made before it), and the caret stays where the last click put it.
import type { Editor } from '@tiptap/core';
import { TextSelection, type Transaction } from '@tiptap/pm/state';
import { canSplit } from '@tiptap/pm/transform';

// A click this much later than the one before starts the watch afresh: keys made before
// the earlier one have long been handled.
const CLICK_KEPT_MS = 10_000;

/**
 * Where the caret stood from one click to the next: `at` is when the click that put it
 * there was made (-Infinity before the first one kept), and `from`…`to` the caret, mapped
 * through every change since and moved on by the keys applied there.
 */
interface Stretch {
  readonly at: number;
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

/** Watches `editor` for keys that clicks overtook; answers how to stop. */
export function keepInputOrder(editor: Editor): () => void {
  const { view } = editor;
  const dom = view.dom;
  // In the order the clicks were made; the last is where the caret is now. Empty when no
  // key can still be behind a click.
  let stretches: Stretch[] = [];

  const onMouseDown = (event: MouseEvent) => {
    const { selection } = view.state;
    const inside = event.target instanceof Node && dom.contains(event.target);
    if (!inside || !view.hasFocus() || !(selection instanceof TextSelection)) {
      stretches = [];
      return;
    }
    const last = stretches.at(-1);
    if (!last || event.timeStamp - last.at > CLICK_KEPT_MS) stretches = [{ at: -Infinity, from: selection.from, to: selection.to }];
    stretches.push({ at: event.timeStamp, from: selection.from, to: selection.to });
  };
  // After the editor has placed the caret for the press.
  const onMouseDownPlaced = (event: MouseEvent) => {
    const last = stretches.at(-1);
    if (!last || last.at !== event.timeStamp) return;
    last.from = view.state.selection.from;
    last.to = view.state.selection.to;
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (stretches.length === 0 || view.composing || event.isComposing) return;
    let i = stretches.length - 1;
    while (i > 0 && stretches[i].at > event.timeStamp) i--;
    if (i === stretches.length - 1) {
      // Made after the last click: so is every key from here on.
      stretches = [];
      return;
    }
    const stretch = stretches[i];
    const tr = keyChange(event, view.state.tr, stretch.from, stretch.to);
    // A modifier alone changes nothing; other keys act where the caret is now.
    if (!tr) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    view.dispatch(tr);
  };
  const onTransaction = ({ transaction }: { transaction: Transaction }) => {
    if (stretches.length === 0 || !transaction.docChanged) return;
    for (const stretch of stretches) {
      stretch.from = transaction.mapping.map(stretch.from, 1);
      stretch.to = Math.max(stretch.from, transaction.mapping.map(stretch.to, 1));
    }
  };

  window.addEventListener('mousedown', onMouseDown, true);
  window.addEventListener('mousedown', onMouseDownPlaced);
  dom.addEventListener('keydown', onKeyDown, true);
  editor.on('transaction', onTransaction);
  return () => {
    window.removeEventListener('mousedown', onMouseDown, true);
    window.removeEventListener('mousedown', onMouseDownPlaced);
    dom.removeEventListener('keydown', onKeyDown, true);
    editor.off('transaction', onTransaction);
  };
}
