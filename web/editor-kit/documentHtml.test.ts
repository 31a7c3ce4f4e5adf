import { afterEach, describe, expect, it, vi } from 'vitest';
import { createDocument, Editor, Node, type AnyExtension } from '@tiptap/core';
import { DOMSerializer, Fragment, type Node as PMNode } from '@tiptap/pm/model';
import { EditorState } from '@tiptap/pm/state';
import { documentHtml, escapedDocumentHtml, escapedTwice, keepAsRead, readyDocumentHtml, warmDocumentHtml } from './documentHtml';
import { splitTopLevelBlocks } from './htmlBlocks';
import { richTextExtensions } from './richText';
import { typeText } from '../testing/editorInput';
import { generatedBlock } from '../testing/generatedHtml';
import { pick, random } from '../testing/random';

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

// As a long body opens: each run parsed on its own and remembered as read.
function editorInRuns(html: string): { editor: Editor; runs: string[] } {
  const editor = editorWith('');
  const runs = splitTopLevelBlocks(html, 1);
  const blocks: PMNode[] = [];
  for (const [i, run] of runs.entries()) {
    const parsed: PMNode[] = [];
    createDocument(run, editor.schema).forEach((node) => void parsed.push(node));
    keepAsRead(parsed, run, { first: i === 0, last: i === runs.length - 1 });
    blocks.push(...parsed);
  }
  const doc = editor.schema.topNodeType.create(null, Fragment.fromArray(blocks));
  editor.view.updateState(EditorState.create({ doc, plugins: editor.state.plugins }));
  return { editor, runs };
}

describe('documentHtml of a body opened in runs', () => {
  // Spelt as another program would: the editor writes <strong>.
  const SPELT = Array.from({ length: 6 }, (_, i) => `<h2>Part ${i}</h2><p><b>bold</b> ${i}</p>`).join('');

  it('writes each run it still holds as read, and only the edited run as the editor writes it', () => {
    const { editor, runs } = editorInRuns(SPELT);
    expect(runs.length).toBe(12);
    expect(serialisedBlocks(editor, () => expect(documentHtml(editor)).toBe(SPELT))).toEqual([]);
    expect(escapedDocumentHtml(editor).join('')).toBe(escapedTwice(SPELT));
    // Typing in the fourth run's paragraph ("<p><b>bold</b> 1</p>").
    editor.commands.setTextSelection(editor.state.doc.resolve(0).posAtIndex(3) + 2);
    typeText(editor, 'X');
    const edited = runs.map((run, i) => (i === 3 ? '<p><strong>bXold</strong> 1</p>' : run)).join('');
    expect(serialisedBlocks(editor, () => expect(documentHtml(editor)).toBe(edited), true)).toEqual(['paragraph']);
    expect(escapedDocumentHtml(editor).join('')).toBe(escapedTwice(edited));
    // Undone, the paragraph is a new node of the old text: written as the editor writes it.
    editor.commands.undo();
    expect(documentHtml(editor)).toBe(runs.map((run, i) => (i === 3 ? '<p><strong>bold</strong> 1</p>' : run)).join(''));
  });

  it('writes a run moved whole as read where it stands now, but the last run of the body only at the end', () => {
    const { editor, runs } = editorInRuns(SPELT);
    const move = (from: number, to: number) => {
      const { doc } = editor.state;
      const node = doc.child(from);
      const tr = editor.state.tr.delete(topLevelPos(doc, from), topLevelPos(doc, from) + node.nodeSize);
      editor.view.dispatch(tr.insert(topLevelPos(tr.doc, to), node));
    };
    // The same node moved: the run it came from stands whole in its new place.
    move(1, 4);
    const order = [0, 2, 3, 4, 1, 5, 6, 7, 8, 9, 10, 11];
    expect(documentHtml(editor)).toBe(order.map((i) => runs[i]).join(''));
    // The last run may end with elements open: anywhere else, it is written as the editor writes it.
    move(11, 0);
    const html = documentHtml(editor);
    expect(html).toBe('<p><strong>bold</strong> 5</p>' + order.slice(0, -1).map((i) => runs[i]).join(''));
    expect(createDocument(html, editor.schema).eq(editor.state.doc)).toBe(true);
  });

  // Generated bodies, edited at random places. A save of the mix of runs as read and
  // blocks as the editor writes them must open, whole and again in runs, as each of its
  // blocks: the editor's blocks each as itself or as its own HTML opens (which may differ
  // for odd input), and no block changed by what stands next to it.
  it.each(Array.from({ length: 4 }, (_, i) => [i * 40 + 1, i * 40 + 40]))('opens again as the editor wrote it, bodies %d to %d', (firstSeed, lastSeed) => {
    let keptAsRead = 0;
    for (let seed = firstSeed; seed <= lastSeed; seed++) {
      const r = random(seed);
      let html = '';
      for (let n = 4 + Math.floor(r() * 12); n > 0; n--) html += generatedBlock(r);
      const { editor } = editorInRuns(html);
      for (let step = 0; step < 6; step++) {
        const edit = pick(r, EDITS);
        edit[1](editor, r);
        const context = `(seed ${seed}, step ${step}, ${edit[0]}) ${JSON.stringify(html)}`;
        const saved = documentHtml(editor);
        if (saved !== editor.getHTML()) keptAsRead++;
        const reopened = createDocument(saved, editor.schema);
        expect(opensAsItsBlocks(editor, reopened), context).toBe(true);
        const inRuns: PMNode[] = [];
        for (const run of splitTopLevelBlocks(saved, 1)) createDocument(run, editor.schema).forEach((node) => void inRuns.push(node));
        expect(editor.schema.topNodeType.create(null, Fragment.fromArray(inRuns)).eq(reopened), context).toBe(true);
        expect(escapedDocumentHtml(editor).join(''), context).toBe(escapedTwice(saved));
      }
      editor.destroy();
    }
    expect(keptAsRead).toBeGreaterThan(20);
  });
});

/** Whether `reopened` holds, block after block of the editor's, either that block or what its own HTML opens as. */
function opensAsItsBlocks(editor: Editor, reopened: PMNode): boolean {
  const { doc, schema } = editor.state;
  let at = 0;
  for (let i = 0; i < doc.childCount; i++) {
    const block = doc.child(i);
    if (at < reopened.childCount && reopened.child(at).eq(block)) {
      at++;
      continue;
    }
    const own = createDocument(htmlOfOne(editor, block), schema);
    for (let j = 0; j < own.childCount; j++, at++) if (at >= reopened.childCount || !reopened.child(at).eq(own.child(j))) return false;
  }
  return at === reopened.childCount;
}

function htmlOfOne(editor: Editor, block: PMNode): string {
  const box = document.createElement('div');
  box.appendChild(DOMSerializer.fromSchema(editor.schema).serializeFragment(Fragment.from(block)));
  return box.innerHTML;
}

const topLevelPos = (doc: PMNode, index: number) => doc.resolve(0).posAtIndex(index);

// Edits as a user makes them, at a random place.
const EDITS: [string, (editor: Editor, r: () => number) => void][] = [
  [
    'typing',
    (editor, r) => {
      const places: number[] = [];
      editor.state.doc.descendants((node, pos) => void (node.inlineContent && places.push(pos + 1)));
      if (places.length) editor.view.dispatch(editor.state.tr.insertText('Q', pick(r, places)));
    },
  ],
  [
    'deleting a block',
    (editor, r) => {
      const { doc } = editor.state;
      if (doc.childCount < 2) return;
      const i = Math.floor(r() * doc.childCount);
      editor.view.dispatch(editor.state.tr.delete(topLevelPos(doc, i), topLevelPos(doc, i) + doc.child(i).nodeSize));
    },
  ],
  [
    'moving a block',
    (editor, r) => {
      const { doc } = editor.state;
      const i = Math.floor(r() * doc.childCount);
      const node = doc.child(i);
      const tr = editor.state.tr.delete(topLevelPos(doc, i), topLevelPos(doc, i) + node.nodeSize);
      tr.insert(topLevelPos(tr.doc, Math.floor(r() * (tr.doc.childCount + 1))), node);
      editor.view.dispatch(tr);
    },
  ],
  [
    'bold over blocks',
    (editor, r) => {
      const size = editor.state.doc.content.size;
      const from = Math.floor(r() * size);
      editor.view.dispatch(editor.state.tr.addMark(from, Math.min(size, from + 1 + Math.floor(r() * 20)), editor.schema.marks.bold.create()));
    },
  ],
  ['undo', (editor) => void editor.commands.undo()],
];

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
