import { afterEach, describe, expect, it } from 'vitest';
import { Editor, type AnyExtension } from '@tiptap/core';
import { pressKey, typeText } from '../testing/editorInput';
import { inlineNoteExtensions, noteEditorExtensions } from './extensions';

const editors: Editor[] = [];
afterEach(() => {
  while (editors.length) editors.pop()!.destroy();
});

function editorWith(extensions: () => AnyExtension[], content: string): Editor {
  const editor = new Editor({ extensions: extensions(), content });
  editors.push(editor);
  return editor;
}

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const a = (href: string, text: string) => `<a target="_blank" rel="noopener noreferrer nofollow" href="${href}">${text}</a>`;
const TASKS =
  '<ul data-type="taskList"><li data-checked="true" data-type="taskItem"><label><input type="checkbox" checked="checked"><span></span></label><div><p>done</p>' +
  '<ul data-type="taskList"><li data-checked="false" data-type="taskItem"><label><input type="checkbox"><span></span></label><div><p>open</p></div></li></ul></div></li></ul>';
const TABLE =
  '<table style="width: 250px"><colgroup><col style="width: 120px"><col style="width: 130px"></colgroup><tbody>' +
  '<tr><th colspan="1" rowspan="1" colwidth="120"><p>h</p></th><th colspan="1" rowspan="1" colwidth="130"><p>i</p></th></tr>' +
  '<tr><td colspan="1" rowspan="1" colwidth="120"><p>a</p></td><td colspan="1" rowspan="1" colwidth="130"><p>b</p></td></tr></tbody></table>';

// Bodies as the document editor writes them: a note holding any of them (made
// in the single-note editor, sent from Lettra, written by another program)
// must come out of either note editor as it went in.
const kept: [string, string][] = [
  ['underline, colour, font and size', '<p><u>u</u><span style="color: #ff3217; font-family: &quot;Source Sans 3&quot;; font-size: 11pt">x</span><span style="font-size:18px">s</span></p>'],
  ['alignment and line spacing', '<h2 style="text-align: center">T</h2><p style="text-align: justify; line-height: 1.3">p</p><p style="line-height:2.1">q</p>'],
  ['an image', `<p>a</p><img src="${PNG}" alt="dot" title="t"><p>b</p>`],
  ['a resized table with a header row', TABLE],
  ['ticked and nested task items', TASKS],
  ['relative link addresses', `<p>${a('docs/intro', 'intro')} ${a('../up/Notes.html#x', 'up')} ${a('#top', 'top')}</p>`],
  ['web and mail addresses', `<p>${a('https://example.com/a?b=1&amp;c=2', 'w')} ${a('mailto:a@b.c', 'm')}</p>`],
];

const notesEditors: [string, () => AnyExtension[]][] = [
  ['the single-note editor', noteEditorExtensions],
  ['the notes screen', inlineNoteExtensions],
];

describe.each(notesEditors)('%s', (_editor, extensions) => {
  it.each(kept)('writes back %s unchanged', (_what, body) => {
    expect(editorWith(extensions, body).getHTML()).toBe(body);
  });

  it('keeps everything when text is typed beside it', () => {
    const body = kept.map(([, html]) => html).join('');
    const editor = editorWith(extensions, `<p>x</p>${body}`);
    editor.commands.setTextSelection(2);
    typeText(editor, 'y');
    expect(editor.getHTML()).toBe(`<p>xy</p>${body}`);
  });

  it('makes no task item from typing', () => {
    const editor = editorWith(extensions, '<p></p>');
    editor.commands.focus('end');
    typeText(editor, '[ ] buy');
    expect(editor.getHTML()).toBe('<p>[ ] buy</p>');
  });

  it('Tab in the last cell of a kept table appends a row', () => {
    const editor = editorWith(extensions, '<table><tbody><tr><td><p>a</p></td><td><p>b</p></td></tr></tbody></table>');
    editor.commands.setTextSelection(10);
    expect(pressKey(editor, 'Tab')).toBe(true);
    expect(editor.getJSON().content![0].content).toHaveLength(2);
  });
});

describe('the notes screen', () => {
  it('keeps underline but has no key that makes it', () => {
    const editor = editorWith(inlineNoteExtensions, '<p>word <u>under</u></p>');
    editor.commands.setTextSelection({ from: 1, to: 5 });
    pressKey(editor, 'Mod-u');
    expect(editor.getHTML()).toBe('<p>word <u>under</u></p>');
  });
});
