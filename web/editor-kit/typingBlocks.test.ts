import { afterEach, describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import { AllSelection, TextSelection } from '@tiptap/pm/state';
import { richTextExtensions } from './richText';
import { COLLAPSED_CLASS, TYPING_CLASS } from './typingBlocks';

const editors: Editor[] = [];
afterEach(() => {
  while (editors.length) editors.pop()!.destroy();
});

const BODY =
  '<p>alpha</p><p>beta</p><ul><li><p>gamma</p></li></ul>' +
  '<table><tbody><tr><td><p>delta</p></td></tr></tbody></table><h2>epsilon</h2><p>zeta</p>';

function open() {
  const element = document.createElement('div');
  document.body.append(element);
  const editor = new Editor({ element, extensions: richTextExtensions({ placeholder: '', images: true, tables: true, taskLists: true }), content: BODY });
  editors.push(editor);
  return editor;
}

/** Where `text` starts in the document. */
function at(editor: Editor, text: string): number {
  let found = -1;
  editor.state.doc.descendants((node, pos) => {
    if (found < 0 && node.isText && node.text!.includes(text)) found = pos + node.text!.indexOf(text);
  });
  if (found < 0) throw new Error(`no ${text}`);
  return found;
}

const marked = (editor: Editor) => [...editor.view.dom.querySelectorAll(`.${TYPING_CLASS}`)].map((e) => `${e.nodeName} ${e.textContent}`);

describe('TypingBlocks', () => {
  it('collapses white space on the editor and keeps it on the blocks at the selection ends only', () => {
    const editor = open();
    expect(editor.view.dom.classList.contains(COLLAPSED_CLASS)).toBe(true);
    const cases: [string, (e: Editor) => void, string[]][] = [
      ['a caret', (e) => e.commands.setTextSelection(at(e, 'eta') + 1), ['P beta']],
      ['a caret in a list item', (e) => e.commands.setTextSelection(at(e, 'gamma')), ['P gamma']],
      ['a caret in a table cell', (e) => e.commands.setTextSelection(at(e, 'delta') + 5), ['P delta']],
      ['a caret in a heading', (e) => e.commands.setTextSelection(at(e, 'epsilon') + 2), ['H2 epsilon']],
      ['a range in one block', (e) => e.commands.setTextSelection({ from: at(e, 'alpha'), to: at(e, 'alpha') + 3 }), ['P alpha']],
      ['a range over blocks', (e) => e.commands.setTextSelection({ from: at(e, 'alpha') + 1, to: at(e, 'zeta') + 1 }), ['P alpha', 'P zeta']],
      ['everything', (e) => e.view.dispatch(e.state.tr.setSelection(new AllSelection(e.state.doc))), []],
    ];
    for (const [name, select, expected] of cases) {
      select(editor);
      expect(marked(editor), name).toEqual(expected);
    }
  });

  it('follows the caret through edits that split, join and type', () => {
    const editor = open();
    editor.commands.setTextSelection(at(editor, 'beta') + 2);
    editor.commands.splitBlock();
    expect(marked(editor)).toEqual(['P ta']);
    editor.commands.joinBackward();
    expect(marked(editor)).toEqual(['P beta']);
    editor.view.dispatch(editor.state.tr.insertText('  x '));
    expect(marked(editor)).toEqual(['P be  x ta']);
    // A selection change alone that stays in the block keeps the same element marked.
    const element = editor.view.dom.querySelector(`.${TYPING_CLASS}`);
    editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, at(editor, 'beta'.slice(0, 2)))));
    expect(editor.view.dom.querySelector(`.${TYPING_CLASS}`)).toBe(element);
  });
});
