import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { DocToolbar } from './DocToolbar';
import { requestedWebFonts } from './fonts/webFonts';
import { richTextExtensions } from './richText';

const FULL = { placeholder: '', images: true, tables: true, taskLists: true };
const NOTE = { placeholder: '', images: false, tables: false, taskLists: false };

const editors: Editor[] = [];
beforeEach(() => {
  requestedWebFonts.clear();
  document.head.innerHTML = '';
});
afterEach(() => {
  cleanup();
  while (editors.length) editors.pop()!.destroy();
});

function setUp(content: string, options = FULL) {
  const editor = new Editor({ extensions: richTextExtensions(options), content });
  editors.push(editor);
  const view = render(<DocToolbar editor={editor} />);
  const button = (title: string) => view.container.querySelector<HTMLButtonElement>(`[title="${title}"]`)!;
  const click = (title: string) => {
    fireEvent.mouseDown(button(title));
    fireEvent.click(button(title));
  };
  const active = () => [...view.container.querySelectorAll('.tb-btn.is-active')].map((b) => b.getAttribute('title'));
  const select = (text: string, at?: number) => {
    let found = -1;
    editor.state.doc.descendants((node, pos) => {
      if (found < 0 && node.isText && node.text!.includes(text)) found = pos + node.text!.indexOf(text);
    });
    const from = at === undefined ? found : found + at;
    act(() => {
      editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, from, at === undefined ? found + text.length : from)));
    });
  };
  const choose = (title: string, value: string) =>
    fireEvent.change(view.container.querySelector(`select[title="${title}"]`)!, { target: { value } });
  const shown = (title: string) => view.container.querySelector<HTMLSelectElement>(`select[title="${title}"]`)!.value;
  return { editor, view, button, click, active, select, choose, shown, html: () => editor.getHTML() };
}

describe('DocToolbar', () => {
  it('shows its controls left to right with their tooltips', () => {
    const t = setUp('<p>x</p>');
    const titles = [...t.view.container.querySelector('.toolbar')!.children].map(
      (el) => el.getAttribute('title') ?? (el.classList.contains('tb-sep') ? '|' : el.className),
    );
    expect(titles).toEqual([
      'Undo (Ctrl+Z)', 'Redo (Ctrl+Y)', '|', 'Paragraph style', 'fp-wrap', 'Font size', '|',
      'Bold (Ctrl+B)', 'Italic (Ctrl+I)', 'Underline (Ctrl+U)', 'Strikethrough', 'Text colour', 'Highlight', '|',
      'Align left', 'Align centre', 'Align right', 'Justify', '|',
      'Bullet list', 'Numbered list', 'Check list', 'Quote', 'Code block', '|', 'Line spacing', '|', 'tb-menu-wrap',
    ]);
    expect([...t.view.container.querySelectorAll('select[title="Font size"] option')].map((o) => o.textContent)).toEqual(
      ['Size', '12', '14', '16', '18', '20', '24', '28', '32', '40'],
    );
    expect([...t.view.container.querySelectorAll('select[title="Line spacing"] option')].map((o) => o.textContent)).toEqual(
      ['Spacing', 'Single', '1.15', '1.5', 'Double'],
    );
    expect(t.shown('Font size')).toBe('');
    expect(t.view.container.querySelector<HTMLInputElement>('input[type="color"]')!.value).toBe('#16161a');
  });

  it('follows the selection: marks, lists and alignment', () => {
    const t = setUp('<p>plain <strong><em>both</em></strong></p><ul><li><p style="text-align: right">item</p></li></ul>');
    t.select('plain', 2);
    expect(t.active()).toEqual([]);
    t.select('both', 2);
    expect(t.active()).toEqual(['Bold (Ctrl+B)', 'Italic (Ctrl+I)']);
    t.select('item', 1);
    expect(t.active()).toEqual(['Align right', 'Bullet list']);
  });

  it('marks no alignment on text without one, and "Align left" after it is pressed', () => {
    const t = setUp('<p>words here</p>');
    t.select('words');
    t.click('Align left');
    expect(t.active()).toEqual(['Align left']);
    expect(t.html()).toBe('<p style="text-align: left">words here</p>');
    t.click('Align centre');
    expect(t.active()).toEqual(['Align centre']);
    expect(t.editor.state.selection.from).toBe(1);
    expect(t.editor.state.selection.to).toBe(6);
  });

  it.each([
    ['<h2>Title</h2>', 'h2', 'body', '<p>Title</p>'],
    ['<h2>Title</h2>', 'h2', 'h1', '<h1>Title</h1>'],
    ['<p>Title</p>', 'body', 'h3', '<h3>Title</h3>'],
  ])('on %s the style reads %s; choosing %s gives %s', (content, before, chosen, after) => {
    const t = setUp(content);
    t.select('Title', 1);
    expect(t.shown('Paragraph style')).toBe(before);
    t.choose('Paragraph style', chosen);
    expect(t.html()).toBe(after);
    expect(t.shown('Paragraph style')).toBe(chosen);
  });

  it('switches a highlight swatch off on a second press and changes colour with another swatch', () => {
    const t = setUp('<p>mark me</p>');
    t.select('mark');
    const swatch = (c: string) => `[aria-label="Highlight ${c}"]`;
    const press = (css: string) => {
      const el = t.view.container.querySelector(css)!;
      expect(fireEvent.mouseDown(el)).toBe(false);
      fireEvent.click(el);
    };
    press(swatch('#fff3b0'));
    expect(t.html()).toBe('<p><mark data-color="#fff3b0" style="background-color: #fff3b0; color: inherit">mark</mark> me</p>');
    press(swatch('#d6e9ff'));
    expect(t.html()).toBe('<p><mark data-color="#d6e9ff" style="background-color: #d6e9ff; color: inherit">mark</mark> me</p>');
    press(swatch('#d6e9ff'));
    expect(t.html()).toBe('<p>mark me</p>');
    press(swatch('#efd6ff'));
    press('[title="Clear highlight"]');
    expect(t.html()).toBe('<p>mark me</p>');
  });

  it('sets a web family quoted on the span, shows it on the picker, and a system entry unsets it', () => {
    const t = setUp('<p>one two</p>');
    t.select('two');
    fireEvent.click(t.view.container.querySelector('.fp-anchor')!);
    fireEvent.click(t.view.container.querySelector('.fp-row[data-family="Playfair Display"]')!);
    expect(t.html()).toBe('<p>one <span style="font-family: &quot;Playfair Display&quot;">two</span></p>');
    expect(t.view.container.querySelector('.fp-anchor-fam')!.textContent).toBe('Playfair Display');
    t.choose('Font size', '24px');
    fireEvent.input(t.view.container.querySelector('input[type="color"]')!, { target: { value: '#ff3217' } });
    expect(t.html()).toBe('<p>one <span style="color: #ff3217; font-family: &quot;Playfair Display&quot;; font-size: 24px">two</span></p>');
    t.select('one', 1);
    expect(t.view.container.querySelector('.fp-anchor-fam')!.textContent).toBe('Font');
    t.select('two');
    fireEvent.click(t.view.container.querySelector('.fp-anchor')!);
    fireEvent.click(t.view.container.querySelector('.fp-row[data-family="System Serif"]')!);
    expect(t.html()).toBe('<p>one <span style="color: #ff3217; font-size: 24px">two</span></p>');
  });

  it('applies sizes and spacing by value, keeping the last choice shown', () => {
    const t = setUp('<p>a b</p>');
    t.select('a');
    t.choose('Font size', '18px');
    t.choose('Line spacing', '1.45');
    expect(t.html()).toBe('<p style="line-height:1.45"><span style="font-size:18px">a</span> b</p>');
    t.select('b');
    expect([t.shown('Font size'), t.shown('Line spacing')]).toEqual(['18px', '1.45']);
  });

  it('in an editor without task lists "Check list" changes nothing and never shows as active', () => {
    const t = setUp('<ul><li><p>task</p></li></ul>', NOTE);
    t.select('task', 1);
    const err = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    t.click('Check list');
    expect(t.html()).toBe('<ul><li><p>task</p></li></ul>');
    expect(t.active()).toEqual(['Bullet list']);
    err.mockRestore();
  });

  it('in an editor that keeps task lists but makes none, "Check list" leaves one as it is and is not active in it', () => {
    const task = '<ul data-type="taskList"><li data-checked="false" data-type="taskItem"><label><input type="checkbox"><span></span></label><div><p>task</p></div></li></ul>';
    const t = setUp(task, NOTE);
    t.select('task', 1);
    t.click('Check list');
    expect(t.html()).toBe(task);
    expect(t.active()).toEqual([]);
  });

  it('switches lists, quote and code block back off on a second press', () => {
    const t = setUp('<p>line</p>');
    t.select('line', 1);
    for (const [title, html] of [
      ['Bullet list', '<ul><li><p>line</p></li></ul>'],
      ['Numbered list', '<ol><li><p>line</p></li></ol>'],
      ['Check list', '<ul data-type="taskList"><li data-checked="false" data-type="taskItem"><label><input type="checkbox"><span></span></label><div><p>line</p></div></li></ul>'],
      ['Quote', '<blockquote><p>line</p></blockquote>'],
      ['Code block', '<pre><code>line</code></pre>'],
    ]) {
      t.click(title);
      expect(t.html()).toBe(html);
      expect(t.active()).toContain(title);
      t.click(title);
      expect(t.html()).toBe('<p>line</p>');
    }
  });
});
