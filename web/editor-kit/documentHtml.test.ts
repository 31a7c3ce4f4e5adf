import { afterEach, describe, expect, it, vi } from 'vitest';
import { Editor, Node, type AnyExtension } from '@tiptap/core';
import { DOMSerializer } from '@tiptap/pm/model';
import { documentHtml, escapedDocumentHtml, escapedTwice, readyDocumentHtml, warmDocumentHtml } from './documentHtml';
import { richTextExtensions } from './richText';
import { typeText } from '../testing/editorInput';

const editors: Editor[] = [];
afterEach(() => {
  while (editors.length) editors.pop()!.destroy();
});

const OFFERING_ALL = { placeholder: '', images: true, tables: true, taskLists: true };

function editorWith(content: string, extensions: AnyExtension[] = richTextExtensions(OFFERING_ALL)): Editor {
  const editor = new Editor({ extensions, content });
  editors.push(editor);
  return editor;
}

const BODY =
  '<h1>Plan</h1><p>one <strong>two</strong> &amp; "three"\u00a0four</p>' +
  '<img src="data:image/png;base64,iVBORw0KGgo=">' +
  '<ul data-type="taskList"><li data-checked="false" data-type="taskItem"><label><input type="checkbox"><span></span></label><div><p>task</p></div></li></ul>' +
  '<table><tbody><tr><td><p>a</p></td><td><p>b</p></td></tr></tbody></table><pre><code>\nx &lt; y</code></pre><p>last</p>';

// Each step runs on the same editor, after the ones before it: a block's HTML
// kept from before an edit must never stand in for the block as it is now.
const STEPS: [string, (e: Editor) => void][] = [
  ['as opened', () => {}],
  ['typing in the second block', (e) => (e.commands.setTextSelection(8), typeText(e, 'X'))],
  ['typing in a table cell', (e) => (e.commands.setTextSelection(e.state.doc.content.size - 30), typeText(e, 'Y'))],
  [
    'ticking the task',
    (e) =>
      e.commands.command(({ tr }) => {
        e.state.doc.descendants((node, pos) => {
          if (node.type.name === 'taskItem') tr.setNodeMarkup(pos, undefined, { checked: true });
        });
        return true;
      }),
  ],
  ['deleting the heading', (e) => e.commands.deleteRange({ from: 0, to: e.state.doc.child(0).nodeSize })],
  ['undoing that', (e) => e.commands.undo()],
  ['a new paragraph at the end', (e) => (e.commands.focus('end'), e.commands.splitBlock(), typeText(e, 'new'))],
  ['bold over two blocks', (e) => (e.commands.setTextSelection({ from: 3, to: 14 }), e.commands.toggleBold())],
];

describe('documentHtml', () => {
  it('writes what getHTML writes, step after step', () => {
    const editor = editorWith(BODY);
    for (const [name, step] of STEPS) {
      step(editor);
      expect(documentHtml(editor), name).toBe(editor.getHTML());
      expect(escapedDocumentHtml(editor).join(''), name).toBe(escapedTwice(editor.getHTML()));
    }
  });

  it('serialises again only the block an edit touched', () => {
    const editor = editorWith(BODY);
    documentHtml(editor);
    editor.commands.setTextSelection(8);
    typeText(editor, 'Z');
    const expected = editor.getHTML();
    expect(serialisedBlocks(editor, () => expect(documentHtml(editor)).toBe(expected))).toEqual(['paragraph']);
  });

  it('has every block ready once the page has been idle a while after opening', async () => {
    vi.useFakeTimers();
    try {
      const editor = editorWith(BODY);
      const expected = editor.getHTML();
      warmDocumentHtml(editor);
      await vi.advanceTimersByTimeAsync(5000);
      expect(serialisedBlocks(editor, () => expect(documentHtml(editor)).toBe(expected))).toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('goes on with the blocks that come after it caught up while the document still grows', async () => {
    vi.useFakeTimers();
    try {
      const editor = editorWith(BODY);
      let growing = true;
      warmDocumentHtml(editor, () => growing);
      await vi.advanceTimersByTimeAsync(5000);
      editor.commands.insertContentAt(editor.state.doc.content.size, '<p>came later</p><h2>and this</h2>');
      growing = false;
      await vi.advanceTimersByTimeAsync(1000);
      const expected = editor.getHTML();
      expect(serialisedBlocks(editor, () => expect(documentHtml(editor)).toBe(expected))).toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });
});

// Every kind of top-level block, each numbered so that no two blocks write the
// same HTML; many of them, so that a cold save takes them from one pass.
const EVERY_KIND = (n: number) =>
  `<h1>Title ${n}</h1><h2>Part ${n}</h2><h3>Aside ${n}</h3>` +
  `<p style="text-align: center">centred ${n}<br>line</p>` +
  `<ul><li><p>bullet ${n}</p><ol><li><p>nested ${n}</p></li></ol></li></ul><ol start="3"><li><p>third ${n}</p></li></ol>` +
  `<ul data-type="taskList"><li data-checked="true" data-type="taskItem"><label><input type="checkbox" checked="checked"><span></span></label><div><p>done ${n}</p></div></li></ul>` +
  `<blockquote><p>quoted ${n}</p></blockquote><pre><code class="language-js">let a${n} = "b" &lt; c;</code></pre><hr>` +
  `<img src="data:image/png;base64,iVBORw0KGgo=${n}" alt="picture ${n}">` +
  `<table><tbody><tr><th><p>h${n}</p></th></tr><tr><td colspan="2"><p>cell ${n}</p></td></tr></tbody></table>`;
const MANY_KINDS = Array.from({ length: 12 }, (_, n) => EVERY_KIND(n)).join('');

// Written as two elements: a cold save's one pass cannot tell its blocks apart.
const TwoParts = Node.create({
  name: 'twoParts',
  group: 'block',
  atom: true,
  parseHTML: () => [{ tag: 'div[data-two]' }],
  renderHTML: () => {
    const parts = document.createDocumentFragment();
    for (const part of ['first', 'second']) parts.append(Object.assign(document.createElement('div'), { textContent: part }));
    return parts;
  },
  // The view shows it as one element; only its written HTML is two.
  addNodeView: () => () => ({ dom: document.createElement('div') }),
});

const cases: [string, AnyExtension[], string][] = [
  ['every kind, all offered', richTextExtensions(OFFERING_ALL), MANY_KINDS],
  ['every kind, kept only', richTextExtensions({ placeholder: '', images: false, tables: false, taskLists: false }), MANY_KINDS],
  ['with blocks written as two elements', [...richTextExtensions(OFFERING_ALL), TwoParts], MANY_KINDS.replace(/<hr>/g, '<div data-two></div>')],
];

describe('documentHtml from a cold start', () => {

  // Blocks kept from the first save are put together in other orders and
  // counts afterwards, so a block's HTML taken for another's shows.
  it.each(cases)('keeps each block its own HTML: %s', (_, extensions, content) => {
    // Given after the view is made, which is when node views are in place.
    const editor = editorWith('', extensions);
    editor.commands.setContent(content);
    expect(editor.state.doc.childCount).toBeGreaterThan(100);
    expect(documentHtml(editor)).toBe(editor.getHTML());
    const blocks = editor.state.doc.childCount;
    for (let i = blocks - 1; i >= 0; i -= 3) {
      const start = editor.state.doc.resolve(0).posAtIndex(i);
      editor.commands.deleteRange({ from: start, to: start + editor.state.doc.child(i).nodeSize });
    }
    expect(documentHtml(editor)).toBe(editor.getHTML());
    expect(escapedDocumentHtml(editor).join('')).toBe(escapedTwice(editor.getHTML()));
    // Every block with text made anew, the rules and pictures kept: one pass over
    // the blocks missing between ones kept.
    editor.commands.selectAll();
    editor.commands.toggleItalic();
    expect(documentHtml(editor)).toBe(editor.getHTML());
    const last = editor.state.doc.lastChild!;
    editor.commands.insertContentAt(0, last.toJSON());
    expect(documentHtml(editor)).toBe(editor.getHTML());
  });

  it('serialises a document with nothing kept in one pass', () => {
    const editor = editorWith(MANY_KINDS);
    const expected = editor.getHTML();
    expect(serialisedBlocks(editor, () => expect(escapedDocumentHtml(editor).join('')).toBe(escapedTwice(expected)))).toEqual(['heading']);
  });
});

describe('readyDocumentHtml', () => {
  it.each(cases)('leaves every block kept, in tasks of their own, for the next save: %s', async (_, extensions, content) => {
    const editor = editorWith('', extensions);
    editor.commands.setContent(content);
    const expected = editor.getHTML();
    // A clock that runs 8 ms a reading: a slice holds one run of blocks.
    let now = 0;
    const clock = vi.spyOn(performance, 'now').mockImplementation(() => (now += 8));
    try {
      let ready: Promise<void> = Promise.resolve();
      // Its first task serialises a run of blocks, not all of them.
      const first = serialisedBlocks(editor, () => (ready = readyDocumentHtml(editor)), true).length;
      expect(first).toBeGreaterThan(0);
      expect(first).toBeLessThan(editor.state.doc.childCount);
      await ready;
    } finally {
      clock.mockRestore();
    }
    expect(serialisedBlocks(editor, () => expect(escapedDocumentHtml(editor).join('')).toBe(escapedTwice(expected)))).toEqual([]);
    expect(documentHtml(editor)).toBe(expected);
  });
});

// The top-level blocks serialised while `run` runs (a block's content is
// serialised from within its own call): the first of each pass, or with `every` all.
function serialisedBlocks(editor: Editor, run: () => void, every = false): string[] {
  const serializer = DOMSerializer.fromSchema(editor.schema);
  const serialised: string[] = [];
  const original = serializer.serializeFragment.bind(serializer);
  let depth = 0;
  serializer.serializeFragment = (fragment, ...rest) => {
    if (depth === 0) fragment.forEach((node, _, i) => (every || i === 0) && serialised.push(node.type.name));
    depth += 1;
    try {
      return original(fragment, ...rest);
    } finally {
      depth -= 1;
    }
  };
  try {
    run();
  } finally {
    serializer.serializeFragment = original;
  }
  return serialised;
}
