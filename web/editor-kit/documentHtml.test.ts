import { afterEach, describe, expect, it, vi } from 'vitest';
import { Editor } from '@tiptap/core';
import { DOMSerializer } from '@tiptap/pm/model';
import { documentHtml, escapedDocumentHtml, escapedTwice, warmDocumentHtml } from './documentHtml';
import { richTextExtensions } from './richText';
import { typeText } from '../testing/editorInput';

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
});

// The top-level blocks serialised while `run` runs (a block's content is
// serialised from within its own call).
function serialisedBlocks(editor: Editor, run: () => void): string[] {
  const serializer = DOMSerializer.fromSchema(editor.schema);
  const serialised: string[] = [];
  const original = serializer.serializeFragment.bind(serializer);
  let depth = 0;
  serializer.serializeFragment = (fragment, ...rest) => {
    if (depth === 0) serialised.push(fragment.firstChild?.type.name ?? '');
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
