// Select all while a long body is still coming in (openInRuns). Taking the rest in at
// once holds the page for as long as the engine takes to draw it (about 20 s at 10 MB),
// so the rest comes in hurried instead, the page answering between batches, and the
// whole is selected once it is in. Until then plain keys wait their turn and are then
// applied to that selection in order, as if the page had kept up; anything else that
// acts on the selection (a shortcut, a press, the clipboard) first takes the rest in
// at once, so that it acts on the whole the user selected. A press in the text with no
// key held puts the caret anew, so nothing waits for the whole any more; a press on a
// scroll bar moves no selection at all.
import type { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { trackPendingCycle, untrackPendingCycle, type FlushableCycle } from './pendingSaves';

const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'Super', 'Hyper', 'OS', 'CapsLock', 'NumLock', 'Fn']);

// The keys that move the caret, which the engine moves itself (no keymap has them): the
// same moves through the selection's own modify().
const MOVES: Record<string, [direction: 'backward' | 'forward', granularity: string]> = {
  ArrowLeft: ['backward', 'character'],
  ArrowRight: ['forward', 'character'],
  ArrowUp: ['backward', 'line'],
  ArrowDown: ['forward', 'line'],
  Home: ['backward', 'lineboundary'],
  End: ['forward', 'lineboundary'],
};

interface HeldKey {
  key: string;
  shiftKey: boolean;
}

export interface WholeSelection {
  /** Selects the whole once it is in; `focus` gives the editor the focus then (the menu's Select all). */
  request(focus: boolean): void;
  /** A key that came to the editor: held while a request waits, or a reason to take the rest in now. */
  key(event: KeyboardEvent): void;
  /** The whole is in: selects it if asked, then applies the keys held. */
  settle(): void;
  stop(): void;
}

// Only an element that draws a scroll bar has a box past its client area inside it.
function onScrollBar(target: Element, event: MouseEvent): boolean {
  const box = target.getBoundingClientRect();
  const x = event.clientX - box.left - target.clientLeft;
  const y = event.clientY - box.top - target.clientTop;
  return (target.clientWidth > 0 && x >= target.clientWidth) || (target.clientHeight > 0 && y >= target.clientHeight);
}

/**
 * `hurry` brings the rest in batches without waiting; `finish` brings it in now and
 * settles; `calm` lets the rest come in as it did before the request.
 */
export function wholeSelection(editor: Editor, hurry: () => void, finish: () => void, calm: () => void): WholeSelection {
  const dom = editor.view.dom;
  let asked: { focus: boolean } | null = null;
  const held: HeldKey[] = [];
  const now = () => finish();
  // Keys held are edits not made yet: a page asked to finish its saves (the window or the
  // program going) takes the rest in at once, so that they are made and then written.
  const heldKeys: FlushableCycle = { slow: true, flush: async () => finish() };
  const pressed = (event: MouseEvent) => {
    const target = event.target instanceof Element ? event.target : null;
    if (target && onScrollBar(target, event)) return;
    if (held.length === 0 && target && dom.contains(target)) {
      asked = null;
      quiet();
      calm();
      return;
    }
    finish();
  };
  const quiet = () => {
    untrackPendingCycle(heldKeys);
    dom.removeAttribute('aria-busy');
    window.removeEventListener('mousedown', pressed, true);
    dom.removeEventListener('paste', now, true);
    dom.removeEventListener('drop', now, true);
  };
  const apply = ({ key, shiftKey }: HeldKey) => {
    const { view } = editor;
    if ([...key].length === 1) {
      const { from, to } = view.state.selection;
      const typed = () => view.state.tr.insertText(key);
      if (!view.someProp('handleTextInput', (f) => f(view, from, to, key, typed))) view.dispatch(typed().scrollIntoView());
      return;
    }
    const move = MOVES[key];
    const selection = view.dom.ownerDocument.getSelection();
    if (move && selection?.modify && view.hasFocus()) {
      // The selection on the screen is the editor's, drawn when it was set.
      selection.modify(shiftKey ? 'extend' : 'move', ...move);
      if (!selection.anchorNode || !selection.focusNode) return;
      const anchor = view.posAtDOM(selection.anchorNode, selection.anchorOffset);
      const head = view.posAtDOM(selection.focusNode, selection.focusOffset);
      view.dispatch(view.state.tr.setSelection(TextSelection.between(view.state.doc.resolve(anchor), view.state.doc.resolve(head))).scrollIntoView());
      return;
    }
    editor.commands.keyboardShortcut(shiftKey ? `Shift-${key}` : key);
  };
  return {
    request(focus) {
      if (asked) {
        asked.focus ||= focus;
        return;
      }
      asked = { focus };
      dom.setAttribute('aria-busy', 'true');
      window.addEventListener('mousedown', pressed, true);
      dom.addEventListener('paste', now, true);
      dom.addEventListener('drop', now, true);
      hurry();
    },
    key(event) {
      if (!asked || MODIFIERS.has(event.key)) return;
      if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing || editor.view.composing) {
        // Goes on to act once the whole is selected.
        finish();
        return;
      }
      event.preventDefault();
      event.stopImmediatePropagation();
      held.push({ key: event.key, shiftKey: event.shiftKey });
      trackPendingCycle(heldKeys);
    },
    settle() {
      if (!asked || editor.isDestroyed) return;
      const { focus } = asked;
      asked = null;
      quiet();
      if (focus) editor.chain().focus().selectAll().run();
      else editor.commands.selectAll();
      for (const key of held.splice(0)) apply(key);
    },
    stop() {
      asked = null;
      held.length = 0;
      quiet();
    },
  };
}
