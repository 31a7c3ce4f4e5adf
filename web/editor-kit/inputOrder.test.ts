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
  // The editor's own press handler asks where the press was; jsdom lays nothing out.
  document.elementFromPoint = () => null;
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
// A press made at `at`, the editor putting the caret at `pos` as it handles it.
const clickAt = (pos: number, at: number) => {
  editor.view.dom.addEventListener('mousedown', () => caret(pos), { once: true });
  editor.view.dom.dispatchEvent(stamped(new MouseEvent('mousedown', { bubbles: true }), at));
};
const click = (word: string, at: number) => clickAt(startOf(word), at);
// A key made at `at`: its letter goes in at the caret, as the engine's own typing puts it.
const type = (key: string, at: number) => {
  const event = stamped(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }), at);
  editor.view.dom.dispatchEvent(event);
  if (event.defaultPrevented) return;
  if (key === 'Backspace') editor.commands.deleteRange({ from: editor.state.selection.from - 1, to: editor.state.selection.from });
  else if (key === 'Enter') editor.commands.splitBlock();
  else if (key.length === 1) editor.view.dispatch(editor.state.tr.insertText(key));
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
    type('D', 40);
    expect(texts()).toEqual(['ABCone', 'two', 'Dthree']);
  });

  it('leave keys made after the click at the click', () => {
    caret(startOf('one'));
    click('two', 30);
    type('X', 31);
    type('Y', 32);
    expect(texts()).toEqual(['one', 'XYtwo', 'three']);
  });

  it('leave the caret at the click when no key follows', () => {
    caret(startOf('one'));
    click('three', 30);
    type('B', 20);
    expect(editor.state.selection.from).toBe(startOf('three'));
    expect(texts()).toEqual(['Bone', 'two', 'three']);
  });

  it('follow the text typed at the old place, when the click was in the same paragraph further on', () => {
    caret(startOf('three'));
    clickAt(startOf('three') + 3, 30);
    type('P', 20);
    type('Q', 21);
    type('R', 40);
    expect(texts()).toEqual(['one', 'two', 'PQthrRee']);
  });

  it('go each to the caret of its time when several clicks overtook them', () => {
    caret(startOf('one'));
    type('A', 10);
    click('two', 30);
    click('three', 50);
    type('B', 20);
    type('C', 40);
    type('D', 60);
    expect(texts()).toEqual(['ABone', 'Ctwo', 'Dthree']);
    expect(editor.state.selection.from).toBe(startOf('Dthree') + 1);
  });

  it.each([
    ['Backspace', ['oe', 'two', 'Xthree']],
    ['Enter', ['on', 'e', 'two', 'Xthree']],
  ])('%s made before the click acts where the caret was', (key, after) => {
    caret(startOf('one') + 2);
    click('three', 30);
    type(key, 20);
    type('X', 40);
    expect(texts()).toEqual(after);
  });
});
