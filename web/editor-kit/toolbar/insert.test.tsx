import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/react';
import { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { richTextExtensions } from '../richText';
import { InsertMenu } from './InsertMenu';
import { ToolbarButton } from './ToolbarButton';
import { MAX_DOCUMENT_CHARS, TooLargeEdit } from '../../documents/openLimits';
import { applyLinkAnswer, documentFileChars, insertImage, insertRule, insertTable, linkAtSelection } from './insertActions';
import { dropPosition } from './popover';

const editors: Editor[] = [];
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  while (editors.length) editors.pop()!.destroy();
});

const FULL = { placeholder: '', images: true, tables: true, taskLists: true };
const NOTE = { placeholder: '', images: false, tables: false, taskLists: false };

function editorWith(content: string, options = FULL): Editor {
  const editor = new Editor({ extensions: richTextExtensions(options), content });
  editors.push(editor);
  return editor;
}

/** Selects the first occurrence of `text` (or puts the cursor `at` characters into it). */
function select(editor: Editor, text: string, at?: number) {
  let found = -1;
  editor.state.doc.descendants((node, pos) => {
    if (found < 0 && node.isText && node.text!.includes(text)) found = pos + node.text!.indexOf(text);
  });
  if (found < 0) throw new Error(`no ${text}`);
  const from = at === undefined ? found : found + at;
  const to = at === undefined ? found + text.length : from;
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, from, to)));
}

const LINKED = '<p>see <a target="_blank" rel="noopener noreferrer nofollow" href="https://a.example">the site</a> now</p>';
const link = (href: string, text: string) => `<a target="_blank" rel="noopener noreferrer nofollow" href="${href}">${text}</a>`;

describe('Insert entries', () => {
  it('replaces the selected text with a 3 x 3 table whose first row is header cells, cursor in the first cell', () => {
    const editor = editorWith('<p>one two three</p>');
    select(editor, 'two');
    expect(insertTable(editor)).toBe(true);
    const html = editor.getHTML();
    expect(html.startsWith('<p>one </p><table')).toBe(true);
    expect(html.endsWith('</table><p> three</p>')).toBe(true);
    expect(html.match(/<th /g)).toHaveLength(3);
    expect(html.match(/<td /g)).toHaveLength(6);
    expect(editor.state.selection.$from.parent.type.name).toBe('paragraph');
    expect(editor.state.selection.$from.node(-1).type.name).toBe('tableHeader');
  });

  it.each([
    ['at the end of the document, with a paragraph added after it', '<p>end</p>', 'end', 3, '<p>end</p><hr><p></p>'],
    ['in the middle, the cursor moving to the block after it', '<p>ab</p><p>next</p>', 'ab', 2, '<p>ab</p><hr><p>next</p>'],
  ])('inserts a rule %s', (_name, content, word, at, expected) => {
    const editor = editorWith(content);
    select(editor, word, at);
    expect(insertRule(editor)).toBe(true);
    expect(editor.getHTML()).toBe(expected);
    expect(editor.state.selection.$from.parent.textContent).toBe(expected.endsWith('<p></p>') ? '' : 'next');
  });

  it('inserts an image from a data URL and refuses any other source', () => {
    const editor = editorWith('<p>x</p>');
    expect(insertImage(editor, 'https://evil.example/a.png')).toBe(false);
    expect(insertImage(editor, 'data:image/png;base64,AAAA')).toBe(true);
    expect(editor.getHTML()).toContain('<img src="data:image/png;base64,AAAA">');
  });

  it('does nothing and throws nothing for images and tables in an editor without them', () => {
    const editor = editorWith('<p>note</p>', NOTE);
    select(editor, 'note');
    expect(insertImage(editor, 'data:image/png;base64,AAAA')).toBe(false);
    expect(insertTable(editor)).toBe(false);
    expect(editor.getHTML()).toBe('<p>note</p>');
    expect(insertRule(editor)).toBe(true);
  });
});

describe('Link…', () => {
  it.each<[string, string, number | undefined, string | null, string]>([
    ['cancelled', 'the', 2, null, LINKED],
    ['empty at a bare cursor removes the whole link', 'the site', 3, '', '<p>see the site now</p>'],
    ['empty on part of the link removes it there only', 'site', undefined, '', `<p>see ${link('https://a.example', 'the ')}site now</p>`],
    ['a new address inside the link replaces the whole link', 'site', undefined, 'https://b.example', `<p>see ${link('https://b.example', 'the site')} now</p>`],
    ['an address kept as typed, not trimmed', 'now', undefined, 'https://c.example/ x', `<p>see ${link('https://a.example', 'the site')} ${link('https://c.example/ x', 'now')}</p>`],
    ['a relative address links the text', 'now', undefined, 'docs/intro', `<p>see ${link('https://a.example', 'the site')} ${link('docs/intro', 'now')}</p>`],
    ['a script address sets no link', 'now', undefined, 'javascript:alert(1)', LINKED],
    ['a script address leaves an existing link as it was', 'site', undefined, 'javascript:alert(1)', LINKED],
  ])('%s', (_name, text, at, answer, expected) => {
    const editor = editorWith(LINKED);
    select(editor, text, at);
    applyLinkAnswer(editor, answer);
    expect(editor.getHTML()).toBe(expected);
  });

  it('offers the address of the link under the cursor, or none', () => {
    const editor = editorWith(LINKED);
    select(editor, 'site', 1);
    expect(linkAtSelection(editor)).toBe('https://a.example');
    select(editor, 'now', 1);
    expect(linkAtSelection(editor)).toBeNull();
  });

  it('at a bare cursor outside a link applies to the text typed next', () => {
    const editor = editorWith('<p>ab</p>');
    select(editor, 'ab', 2);
    applyLinkAnswer(editor, 'https://d.example');
    editor.commands.insertContent('cd');
    expect(editor.getHTML()).toBe(`<p>ab${link('https://d.example', 'cd')}</p>`);
  });
});

describe('InsertMenu', () => {
  function renderMenu(editor: Editor) {
    const view = render(
      <div>
        <InsertMenu editor={editor} />
        <p className="outside">elsewhere</p>
      </div>,
    );
    const button = () => view.container.querySelector('.tb-menu-btn')!;
    const items = () => [...view.container.querySelectorAll('.tb-drop-item')].map((i) => i.textContent);
    return { ...view, button, items };
  }

  it('toggles its list of four entries and closes on a press outside, not on Escape', () => {
    const m = renderMenu(editorWith('<p>x</p>'));
    expect(m.button().getAttribute('title')).toBe('Insert');
    expect(m.items()).toEqual([]);
    fireEvent.click(m.button());
    expect(m.button().classList.contains('is-active')).toBe(true);
    expect(m.items()).toEqual(['Image…', 'Table (3×3)', 'Horizontal rule', 'Link…'].map((t) => ` ${t}`));
    fireEvent.click(m.button());
    expect(m.items()).toEqual([]);
    fireEvent.click(m.button());
    fireEvent.keyDown(document.body, { key: 'Escape' });
    fireEvent.mouseDown(m.container.querySelector('.tb-drop')!);
    expect(m.items()).toHaveLength(4);
    fireEvent.mouseDown(m.container.querySelector('.outside')!);
    expect(m.items()).toEqual([]);
  });

  it('closes its list before it asks for the link with the prompt, then acts', async () => {
    const editor = editorWith('<p>word</p>');
    select(editor, 'word');
    const m = renderMenu(editor);
    const listAtPrompt: string[][] = [];
    const prompt = vi.spyOn(window, 'prompt').mockImplementation(() => {
      listAtPrompt.push(m.items());
      return 'https://e.example';
    });
    fireEvent.click(m.button());
    fireEvent.click(m.container.querySelectorAll('.tb-drop-item')[3]);
    await vi.waitFor(() => expect(prompt).toHaveBeenCalledWith('Link URL', 'https://'));
    expect(listAtPrompt).toEqual([[]]);
    expect(editor.getHTML()).toBe(`<p>${link('https://e.example', 'word')}</p>`);
  });

  it('with Image… opens a chooser for one image file', () => {
    const clicks: HTMLInputElement[] = [];
    vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(function (this: HTMLInputElement) {
      clicks.push(this);
    });
    const m = renderMenu(editorWith('<p>x</p>', NOTE));
    fireEvent.click(m.button());
    fireEvent.click(m.container.querySelectorAll('.tb-drop-item')[0]);
    expect(clicks.map((i) => [i.type, i.accept, i.multiple])).toEqual([['file', 'image/*', false]]);
  });
});

describe('ToolbarButton', () => {
  it('cancels the press so the editor keeps focus and selection, and runs its action on click', () => {
    const on = vi.fn();
    const view = render(
      <ToolbarButton title="Bold (Ctrl+B)" active on={on}>
        B
      </ToolbarButton>,
    );
    const button = view.container.querySelector('button')!;
    expect(button.type).toBe('button');
    expect(button.className).toBe('tb-btn is-active');
    expect(fireEvent.mouseDown(button)).toBe(false);
    fireEvent.click(button);
    expect(on).toHaveBeenCalledTimes(1);
  });
});

describe('dropPosition', () => {
  it.each([
    ['below the button, left edges aligned', { left: 100, bottom: 40 }, 1200, { top: 44, left: 100 }],
    ['moved left to stay inside the window', { left: 1100, bottom: 40 }, 1200, { top: 44, left: 1000 }],
    ['never past the left edge', { left: 50, bottom: 40 }, 150, { top: 44, left: 0 }],
  ])('%s', (_name, rect, windowWidth, expected) => {
    expect(dropPosition(rect, 4, 200, windowWidth)).toEqual(expected);
  });
});

describe('a picture for a file that must open again', () => {
  const picture = (chars: number) => `data:image/jpeg;base64,${'A'.repeat(chars)}`;
  const PHOTO = 14_000_000; // a 10 MB photo as a data URL

  it('measures a document at least at the length of its saved body', () => {
    const editor = editorWith(`<p>a &amp; b &lt; c "quoted"</p><p><img src="${picture(1000)}"></p><ul><li><p>item</p></li></ul>`);
    expect(documentFileChars(editor.state.doc)).toBeGreaterThanOrEqual(JSON.stringify(editor.getHTML()).length);
  });

  it.each<[string, number, boolean]>([
    ['a photo into a document of twelve', 12, true],
    ['a photo into a document of fourteen', 14, false],
  ])('%s: inserted, or refused with its reason and the document as it was', (_, photos, inserted) => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    const editor = editorWith(`<p>text</p>${`<p><img src="${picture(PHOTO)}"></p>`.repeat(photos)}`);
    const before = editor.state.doc;
    expect(insertImage(editor, picture(PHOTO))).toBe(inserted);
    if (inserted) {
      expect(alert).not.toHaveBeenCalled();
      expect(editor.state.doc.childCount).toBeGreaterThan(before.childCount);
    } else {
      expect(alert).toHaveBeenCalledWith(TooLargeEdit.picture);
      expect(editor.state.doc).toBe(before);
    }
    expect(documentFileChars(editor.state.doc)).toBeLessThanOrEqual(MAX_DOCUMENT_CHARS);
  });
});
