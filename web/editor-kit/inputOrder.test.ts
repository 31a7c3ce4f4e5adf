import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { keepInputOrder } from './inputOrder';
import { richTextExtensions } from './richText';

// Events made at given times, as the engine stamps them.
const stamped = <E extends Event>(event: E, at: number): E => Object.defineProperty(event, 'timeStamp', { value: at });
const PARAS = '<p>one</p><p>two</p><p>three</p>';

let editor: Editor;
let stop: () => void;
beforeEach(() => {
  vi.useFakeTimers();
  editor = new Editor({ element: document.body.appendChild(document.createElement('div')), extensions: richTextExtensions({ placeholder: '', images: false, tables: false, taskLists: false }), content: PARAS });
  vi.spyOn(editor.view, 'hasFocus').mockReturnValue(true);
  stop = keepInputOrder(editor);
});
afterEach(() => {
  stop();
  editor.destroy();
  vi.useRealTimers();
});

/** The start of the paragraph holding `word`. */
const startOf = (word: string) => {
  let at = -1;
  editor.state.doc.descendants((node, pos) => {
    if (node.isText && node.text === word) at = pos;
  });
  return at;
};
const caret = (pos: number) => editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, pos)));
// A press at `at` on paragraph `word`, handled as the editor does: the caret goes there.
const click = (word: string, at: number) => {
  editor.view.dom.dispatchEvent(stamped(new MouseEvent('mousedown', { bubbles: true }), at));
  caret(startOf(word));
};
// A key made at `at`: its letter goes in at the caret, as the engine's own typing puts it.
const type = (letter: string, at: number) => {
  editor.view.dom.dispatchEvent(stamped(new KeyboardEvent('keydown', { key: letter, bubbles: true }), at));
  editor.view.dispatch(editor.state.tr.insertText(letter));
};
const texts = () => editor.getJSON().content!.map((p) => p.content?.[0]?.text);

describe('keys a click overtook', () => {
  it('go where the caret was before the click, and the caret goes back to the click', () => {
    caret(startOf('one'));
    type('A', 10);
    // The click was made at 30, after A and B, but reaches the page before B and C.
    click('three', 30);
    type('B', 20);
    type('C', 25);
    vi.runAllTimers();
    type('D', 40);
    expect(texts()).toEqual(['ABCone', 'two', 'Dthree']);
  });

  it('leave keys made after the click at the click', () => {
    caret(startOf('one'));
    click('two', 30);
    type('X', 31);
    type('Y', 32);
    vi.runAllTimers();
    expect(texts()).toEqual(['one', 'XYtwo', 'three']);
  });

  it('put the caret back at the click even when no key follows', () => {
    caret(startOf('one'));
    click('three', 30);
    type('B', 20);
    vi.runAllTimers();
    expect(editor.state.selection.from).toBe(startOf('three'));
    expect(texts()).toEqual(['Bone', 'two', 'three']);
  });

  it('follow the text typed at the old place, when the click was in the same paragraph further on', () => {
    caret(startOf('three'));
    click('three', 30);
    caret(startOf('three') + 3);
    type('P', 20);
    type('Q', 21);
    vi.runAllTimers();
    type('R', 40);
    expect(texts()).toEqual(['one', 'two', 'PQthrRee']);
  });
});
