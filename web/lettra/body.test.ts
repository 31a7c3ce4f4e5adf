import { afterEach, describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import { lettraExtensions } from './extensions';
import { paste, pressKey, typeText } from '../testing/editorInput';

const editors: Editor[] = [];
afterEach(() => {
  while (editors.length) editors.pop()!.destroy();
});

function editorWith(content = '<p></p>'): Editor {
  const editor = new Editor({ extensions: lettraExtensions(), content });
  editors.push(editor);
  editor.commands.focus('end');
  return editor;
}

const PNG = 'data:image/png;base64,iVBORw0KGgo=';

describe('what the editor writes for each input', () => {
  it.each<[string, (e: Editor) => void, string]>([
    ['an empty document', () => {}, '<p></p>'],
    ['"# " starts a level-1 heading', (e) => typeText(e, '# Title'), '<h1>Title</h1>'],
    ['"### " starts a level-3 heading', (e) => typeText(e, '### Small'), '<h3>Small</h3>'],
    ['"#### " is not a heading', (e) => typeText(e, '#### x'), '<p>#### x</p>'],
    ['"- " starts a bullet list', (e) => typeText(e, '- one\ntwo'), '<ul><li><p>one</p></li><li><p>two</p></li></ul>'],
    ['"* " starts a bullet list', (e) => typeText(e, '* one'), '<ul><li><p>one</p></li></ul>'],
    ['"3. " starts a numbered list at 3', (e) => typeText(e, '3. three'), '<ol start="3"><li><p>three</p></li></ol>'],
    ['"1. " starts a numbered list without start', (e) => typeText(e, '1. one'), '<ol><li><p>one</p></li></ol>'],
    [
      '"[ ] " starts a task item',
      (e) => typeText(e, '[ ] buy milk'),
      '<ul data-type="taskList"><li data-checked="false" data-type="taskItem"><label><input type="checkbox"><span></span></label><div><p>buy milk</p></div></li></ul>',
    ],
    ['"> " starts a quote', (e) => typeText(e, '> said'), '<blockquote><p>said</p></blockquote>'],
    ['"```js " starts a code block', (e) => typeText(e, '```js x = 1'), '<pre><code class="language-js">x = 1</code></pre>'],
    ['"--- " makes a rule', (e) => typeText(e, '---'), '<hr><p></p>'],
    [
      'a web address becomes a link once a space follows',
      (e) => typeText(e, 'see https://example.com now'),
      '<p>see <a target="_blank" rel="noopener noreferrer nofollow" href="https://example.com">https://example.com</a> now</p>',
    ],
    [
      'a web address becomes a link once a line break follows',
      (e) => typeText(e, 'https://example.com\nnext'),
      '<p><a target="_blank" rel="noopener noreferrer nofollow" href="https://example.com">https://example.com</a></p><p>next</p>',
    ],
    [
      'addresses in pasted text become links',
      (e) => paste(e, { text: 'go to www.example.org today' }),
      '<p>go to <a target="_blank" rel="noopener noreferrer nofollow" href="http://www.example.org">www.example.org</a> today</p>',
    ],
    [
      'pasting an address over selected text links that text',
      (e) => {
        e.commands.insertContent('click here');
        e.commands.setTextSelection({ from: 7, to: 11 });
        paste(e, { text: 'https://example.com/x' });
      },
      '<p>click <a target="_blank" rel="noopener noreferrer nofollow" href="https://example.com/x">here</a></p>',
    ],
    [
      'pasted HTML is parsed into the schema, never run',
      (e) => paste(e, { html: '<p onclick="x()">a<img src="https://t.example/p.gif"><script>x()</script></p>' }),
      '<p>a</p>',
    ],
    [
      'bold, italic, underline, strike and code',
      (e) => {
        e.commands.insertContent('abcde');
        e.chain().setTextSelection({ from: 1, to: 2 }).toggleBold().run();
        e.chain().setTextSelection({ from: 2, to: 3 }).toggleItalic().run();
        e.chain().setTextSelection({ from: 3, to: 4 }).toggleUnderline().run();
        e.chain().setTextSelection({ from: 4, to: 5 }).toggleStrike().run();
        e.chain().setTextSelection({ from: 5, to: 6 }).toggleCode().run();
      },
      '<p><strong>a</strong><em>b</em><u>c</u><s>d</s><code>e</code></p>',
    ],
    [
      'a font size alone has no blank after the colon',
      (e) => {
        e.commands.insertContent('big');
        e.chain().selectAll().setFontSize('18px').run();
      },
      '<p><span style="font-size:18px">big</span></p>',
    ],
    [
      'colour, family and size merge in that order',
      (e) => {
        e.commands.insertContent('x');
        e.chain().selectAll().setFontSize('18px').setFontFamily('Lora').setColor('#ff3217').run();
      },
      '<p><span style="color: #ff3217; font-family: Lora; font-size: 18px">x</span></p>',
    ],
    [
      'a family name that is not an identifier is quoted',
      (e) => {
        e.commands.insertContent('x');
        e.chain().selectAll().setFontFamily('Press Start 2P').run();
      },
      '<p><span style="font-family: &quot;Press Start 2P&quot;">x</span></p>',
    ],
    [
      'a line height alone has no blank after the colon',
      (e) => {
        e.commands.insertContent('x');
        e.commands.setLineHeight('1.45');
      },
      '<p style="line-height:1.45">x</p>',
    ],
    [
      'alignment comes before line height',
      (e) => {
        typeText(e, '## x');
        e.chain().setLineHeight('1.7').setTextAlign('center').run();
      },
      '<h2 style="text-align: center; line-height: 1.7">x</h2>',
    ],
    [
      'a highlight carries its colour',
      (e) => {
        e.commands.insertContent('x');
        e.chain().selectAll().setHighlight({ color: '#fff3b0' }).run();
      },
      '<p><mark data-color="#fff3b0" style="background-color: #fff3b0; color: inherit">x</mark></p>',
    ],
    [
      'a link set on selected text',
      (e) => {
        e.commands.insertContent('mail me');
        e.chain().selectAll().setLink({ href: 'mailto:a@b.c' }).run();
      },
      '<p><a target="_blank" rel="noopener noreferrer nofollow" href="mailto:a@b.c">mail me</a></p>',
    ],
    [
      'a relative link set on selected text',
      (e) => {
        e.commands.insertContent('intro');
        e.chain().selectAll().setLink({ href: 'docs/intro' }).run();
      },
      '<p><a target="_blank" rel="noopener noreferrer nofollow" href="docs/intro">intro</a></p>',
    ],
    [
      'a script address is refused',
      (e) => {
        e.commands.insertContent('x');
        e.chain().selectAll().setLink({ href: 'javascript:alert(1)' }).run();
      },
      '<p>x</p>',
    ],
    ['an inline image', (e) => e.commands.setImage({ src: PNG, alt: 'dot' }), `<img src="${PNG}" alt="dot">`],
    ['a remote image is refused', (e) => e.commands.setImage({ src: 'https://example.com/a.png' }), '<p></p>'],
    [
      'a 2 x 2 table with a header row',
      (e) => e.commands.insertTable({ rows: 2, cols: 2, withHeaderRow: true }),
      '<table style="min-width: 50px"><colgroup><col style="min-width: 25px"><col style="min-width: 25px"></colgroup><tbody>' +
        '<tr><th colspan="1" rowspan="1"><p></p></th><th colspan="1" rowspan="1"><p></p></th></tr>' +
        '<tr><td colspan="1" rowspan="1"><p></p></td><td colspan="1" rowspan="1"><p></p></td></tr></tbody></table>',
    ],
    ['a hard line break', (e) => e.chain().insertContent('a').setHardBreak().insertContent('b').run(), '<p>a<br>b</p>'],
  ])('%s', (_name, input, html) => {
    const editor = editorWith();
    input(editor);
    expect(editor.getHTML()).toBe(html);
  });

  it('Tab in the last cell appends a row and moves into it', () => {
    const editor = editorWith();
    editor.commands.insertTable({ rows: 1, cols: 2, withHeaderRow: false });
    pressKey(editor, 'Tab');
    pressKey(editor, 'Tab');
    editor.commands.insertContent('new');
    expect(editor.getHTML()).toContain('<tr><td colspan="1" rowspan="1"><p>new</p></td>');
    expect(editor.getJSON().content![0].content).toHaveLength(2);
  });

  it('Tab nests a task item under the one before it', () => {
    const editor = editorWith();
    typeText(editor, '[ ] a\nb');
    pressKey(editor, 'Tab');
    expect(editor.getHTML()).toBe(
      '<ul data-type="taskList"><li data-checked="false" data-type="taskItem"><label><input type="checkbox"><span></span></label><div><p>a</p>' +
        '<ul data-type="taskList"><li data-checked="false" data-type="taskItem"><label><input type="checkbox"><span></span></label><div><p>b</p></div></li></ul></div></li></ul>',
    );
  });
});

describe('reading a saved body', () => {
  it.each([
    ['headings, alignment and spacing', '<h1 style="text-align: center">T</h1><h2>S</h2><h3 style="line-height:2.1">s</h3><p style="text-align: justify; line-height: 1.3">p</p>'],
    ['marks and text styles', '<p><strong>b</strong><em>i</em><u>u</u><s>s</s><code>c</code><span style="font-size:1.2em">e</span><span style="color: #ff3217; font-family: &quot;Source Sans 3&quot;; font-size: 11pt">x</span></p>'],
    ['highlights and links', '<p><mark data-color="#d6e9ff" style="background-color: #d6e9ff; color: inherit">h</mark><a target="_blank" rel="noopener noreferrer nofollow" href="https://example.com/a?b=1&amp;c=2">l</a></p>'],
    ['relative links', '<p><a target="_blank" rel="noopener noreferrer nofollow" href="docs/intro">i</a> <a target="_blank" rel="noopener noreferrer nofollow" href="../Notes/plan.html#top">p</a></p>'],
    ['lists', '<ul><li><p>a</p><ol start="4"><li><p>b</p></li></ol></li></ul>'],
    ['a ticked task', '<ul data-type="taskList"><li data-checked="true" data-type="taskItem"><label><input type="checkbox" checked="checked"><span></span></label><div><p>done</p></div></li></ul>'],
    ['quote, code, rule, break', '<blockquote><p>q</p></blockquote><pre><code>a &lt;b&gt;</code></pre><hr><p>x<br>y</p>'],
    ['an image with alt and title', `<img src="${PNG}" alt="a" title="t"><p></p>`],
    [
      'a resized table',
      '<table style="width: 250px"><colgroup><col style="width: 120px"><col style="width: 130px"></colgroup><tbody><tr><th colspan="1" rowspan="1" colwidth="120"><p>h</p></th><th colspan="1" rowspan="1" colwidth="130"><p>i</p></th></tr></tbody></table>',
    ],
  ])('%s is written back unchanged', (_name, body) => {
    expect(editorWith(body).getHTML()).toBe(body);
  });

  it.each([
    ['b, i, del and strike tags', '<p><b>b</b><i>i</i><del>d</del>-<strike>s</strike></p>', '<p><strong>b</strong><em>i</em><s>d</s>-<s>s</s></p>'],
    ['bold, italic and strike styles', '<p><span style="font-weight: bold">b</span></p>', '<p><span><strong>b</strong></span></p>'],
    ['a span without a style', '<p><span>plain</span></p>', '<p>plain</p>'],
    ['a link with a script address', '<p><a href="javascript:alert(1)">x</a></p>', '<p>x</p>'],
    ['a link with a script address split by a tab', '<p><a href="java&#9;script:alert(1)">x</a></p>', '<p>x</p>'],
    ['a link with a data address', '<p><a href="data:text/html,x">x</a></p>', '<p>x</p>'],
    ['a link with its own target', '<p><a href="https://e.com" target="_self" rel="opener" class="c">x</a></p>', '<p><a target="_blank" rel="noopener noreferrer nofollow" href="https://e.com">x</a></p>'],
    ['a remote image', '<p>a</p><img src="https://example.com/t.png"><p>b</p>', '<p>a</p><p>b</p>'],
    ['a script', '<p>a</p><script>window.x=1</script><p>b</p>', '<p>a</p><p>b</p>'],
    ['an event handler', '<p onclick="alert(1)">a</p><img src="x" onerror="alert(1)">', '<p>a</p>'],
    ['a style that would fetch', '<p><span style="color: red; font-size: 18px; background: url(https://t.example/x)">a</span></p>', '<p><span style="color: red; font-size: 18px">a</span></p>'],
    ['a highlight colour that breaks out of its declaration', '<p><mark data-color="red; background-image: url(https://t.example/x)">a</mark></p>', '<p><mark>a</mark></p>'],
    ['an unquoted family that is not valid CSS', '<p><span style="font-family: Press Start 2P">a</span></p>', '<p><span>a</span></p>'],
    ['a quoted single family', `<p><span style="font-family: 'Lora'">a</span></p>`, '<p><span style="font-family: Lora">a</span></p>'],
    ['a garbage column span', '<table><tbody><tr><td colspan="x" colwidth="a,b"><p>a</p></td></tr></tbody></table>', '<table style="min-width: 25px"><colgroup><col style="min-width: 25px"></colgroup><tbody><tr><td colspan="1" rowspan="1"><p>a</p></td></tr></tbody></table>'],
    ['a heading of level 4', '<h4>deep</h4>', '<p>deep</p>'],
  ])('%s', (_name, body, html) => {
    expect(editorWith(body).getHTML()).toBe(html);
  });

  it('keeps the family name unquoted in the document', () => {
    const editor = editorWith('<p><span style="font-family: &quot;M PLUS Rounded 1c&quot;">a</span></p>');
    const mark = editor.getJSON().content![0].content![0].marks![0];
    expect(mark.attrs).toMatchObject({ fontFamily: 'M PLUS Rounded 1c' });
  });
});
