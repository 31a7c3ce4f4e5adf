import { afterEach, describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import { richTextExtensions } from './richText';

const editors: Editor[] = [];
afterEach(() => {
  while (editors.length) editors.pop()!.destroy();
});

function editorWith(content: string): Editor {
  const editor = new Editor({
    extensions: richTextExtensions({ placeholder: '', images: true, tables: true, taskLists: true }),
    content,
  });
  editors.push(editor);
  return editor;
}

/** Position just inside the text of the n-th text node holding `text`. */
function posOf(editor: Editor, text: string): number {
  let found = -1;
  editor.state.doc.descendants((node, pos) => {
    if (found < 0 && node.isText && node.text!.includes(text)) found = pos + node.text!.indexOf(text);
  });
  if (found < 0) throw new Error(`no ${text}`);
  return found;
}

describe('setFontSize', () => {
  it.each([
    ['keeps the colour of a run that has one', '<p><span style="color: #ff3217">ab</span></p>', '<p><span style="color: #ff3217; font-size: 18px">ab</span></p>'],
    ['gives plain text a span with the size only', '<p>ab</p>', '<p><span style="font-size:18px">ab</span></p>'],
    ['changes nothing inside a code block', '<pre><code>ab</code></pre>', '<pre><code>ab</code></pre>'],
  ])('%s', (_name, body, html) => {
    const editor = editorWith(body);
    editor.chain().selectAll().setFontSize('18px').run();
    expect(editor.getHTML()).toBe(html);
  });

  it('with a bare cursor applies to the text typed next, with the colour at the cursor', () => {
    const editor = editorWith('<p><span style="color: #ff3217">ab</span></p>');
    editor.chain().setTextSelection(posOf(editor, 'b') + 1).setFontSize('24px').insertContent('c').run();
    expect(editor.getHTML()).toBe(
      '<p><span style="color: #ff3217">ab</span><span style="color: #ff3217; font-size: 24px">c</span></p>',
    );
  });
});

describe('unsetFontSize', () => {
  it.each([
    ['removes a span that had only a size', '<p><span style="font-size:18px">ab</span></p>', '<p>ab</p>'],
    ['leaves the colour of a span that had one', '<p><span style="color: #ff3217; font-size: 18px">ab</span></p>', '<p><span style="color: #ff3217">ab</span></p>'],
  ])('%s', (_name, body, html) => {
    const editor = editorWith(body);
    editor.chain().selectAll().unsetFontSize().run();
    expect(editor.getHTML()).toBe(html);
  });
});

describe('setLineHeight', () => {
  it('sets a heading and the paragraphs after it in one undoable step', () => {
    const editor = editorWith('<h1>title</h1><p>one</p><p>two</p><p>three</p>');
    editor.chain().setTextSelection({ from: posOf(editor, 'itle'), to: posOf(editor, 'wo') }).setLineHeight('1.45').run();
    expect(editor.getHTML()).toBe(
      '<h1 style="line-height:1.45">title</h1><p style="line-height:1.45">one</p><p style="line-height:1.45">two</p><p>three</p>',
    );
    editor.commands.undo();
    expect(editor.getHTML()).toBe('<h1>title</h1><p>one</p><p>two</p><p>three</p>');
  });

  it.each([
    ['a list item sets only its paragraph', '<ul><li><p>a</p><p>b</p></li></ul>', 'a', '<ul><li><p style="line-height:2.1">a</p><p>b</p></li></ul>'],
    ['a quote paragraph takes it', '<blockquote><p>a</p></blockquote>', 'a', '<blockquote><p style="line-height:2.1">a</p></blockquote>'],
    [
      'a task item paragraph takes it',
      '<ul data-type="taskList"><li data-checked="false" data-type="taskItem"><label><input type="checkbox"><span></span></label><div><p>a</p></div></li></ul>',
      'a',
      '<ul data-type="taskList"><li data-checked="false" data-type="taskItem"><label><input type="checkbox"><span></span></label><div><p style="line-height:2.1">a</p></div></li></ul>',
    ],
    ['a code block never does', '<pre><code>a</code></pre>', 'a', '<pre><code>a</code></pre>'],
    ['other attributes stay', '<p style="text-align: right">a</p>', 'a', '<p style="text-align: right; line-height: 2.1">a</p>'],
  ])('with the cursor in %s', (_name, body, at, html) => {
    const editor = editorWith(body);
    editor.chain().setTextSelection(posOf(editor, at)).setLineHeight('2.1').run();
    expect(editor.getHTML()).toBe(html);
  });

  it('reaches the paragraphs of table cells', () => {
    const editor = editorWith('<table><tbody><tr><td><p>a</p></td><td><p>b</p></td></tr></tbody></table>');
    editor.chain().selectAll().setLineHeight('1.3').run();
    expect(editor.getHTML().match(/<p style="line-height:1.3">/g)).toHaveLength(2);
  });
});

describe('reading sizes and line heights', () => {
  it.each(['1.2em', '11pt', '18px'])('keeps the size %s as written', (size) => {
    const body = `<p style="line-height:1.7"><span style="font-size:${size}">a</span></p>`;
    const editor = editorWith(body);
    expect(editor.getHTML()).toBe(body);
    expect(editor.getJSON().content![0]).toMatchObject({
      attrs: { lineHeight: '1.7' },
      content: [{ marks: [{ type: 'textStyle', attrs: { fontSize: size } }] }],
    });
  });

  it('drops a size the style parser rejects', () => {
    expect(editorWith('<p><span style="font-size:banana">a</span></p>').getHTML()).toBe('<p><span>a</span></p>');
  });
});
