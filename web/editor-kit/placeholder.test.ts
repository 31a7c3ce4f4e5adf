import { afterEach, describe, expect, it } from 'vitest';
import { Editor, type AnyExtension } from '@tiptap/core';
import Placeholder from '@tiptap/extension-placeholder';
import { NodeSelection, TextSelection, type EditorState } from '@tiptap/pm/state';
import type { DecorationSet } from '@tiptap/pm/view';
import { CurrentPlaceholder } from './placeholder';
import { richTextExtensions } from './richText';

const editors: Editor[] = [];
afterEach(() => {
  while (editors.length) editors.pop()!.destroy();
});

const withPlaceholder = (placeholder: AnyExtension, content: string) => {
  const extensions = richTextExtensions({ placeholder: 'Start', images: true, tables: true, taskLists: true }).filter(
    (e) => e.name !== 'placeholder',
  );
  const editor = new Editor({ extensions: [...extensions, placeholder], content });
  editors.push(editor);
  return editor;
};

// The node decorations a state gets from the editor's placeholder plugin.
function shown(state: EditorState) {
  const plugin = state.plugins.find((p) => (p as unknown as { key: string }).key.startsWith('placeholder$'))!;
  const set = plugin.props.decorations!.call(plugin, state) as DecorationSet | null;
  return (set?.find() ?? []).map((d) => ({ from: d.from, to: d.to, attrs: (d as unknown as { type: { attrs: unknown } }).type.attrs }));
}

const BODIES = [
  '',
  '<p></p>',
  '<p></p><p></p><h1></h1>',
  '<p>text</p><p></p><ul><li><p></p></li></ul><p></p>',
  '<table><tbody><tr><td><p></p></td><td><p>x</p></td></tr></tbody></table><p></p><img src="data:image/png;base64,iVBORw0KGgo="><p></p>',
  '<blockquote><p></p></blockquote><ul data-type="taskList"><li data-type="taskItem" data-checked="false"><p></p></li></ul><hr><p>end</p>',
];

describe('CurrentPlaceholder', () => {
  it.each(BODIES)('decorates what the stock placeholder does at every cursor place: %j', (body) => {
    const ours = withPlaceholder(CurrentPlaceholder.configure({ placeholder: 'Start' }), body);
    const stock = withPlaceholder(Placeholder.configure({ placeholder: 'Start' }), body);
    const { doc } = ours.state;
    // Text cursors everywhere, and a selected node wherever one can be.
    const places = (d: typeof doc, pos: number) => {
      const $pos = d.resolve(pos);
      const found = [TextSelection.between($pos, $pos)];
      if ($pos.nodeAfter && NodeSelection.isSelectable($pos.nodeAfter)) found.push(NodeSelection.create(d, pos));
      return found;
    };
    for (let pos = 0; pos <= doc.content.size; pos++) {
      const theirs = places(stock.state.doc, pos);
      places(doc, pos).forEach((selection, i) => {
        const a = shown(ours.state.apply(ours.state.tr.setSelection(selection)));
        const b = shown(stock.state.apply(stock.state.tr.setSelection(theirs[i])));
        expect(a, `${selection.constructor.name} at ${pos}`).toEqual(b);
      });
    }
  });

  it('shows nothing while the editor is read-only', () => {
    const editor = withPlaceholder(CurrentPlaceholder.configure({ placeholder: 'Start' }), '<p></p>');
    editor.setEditable(false);
    expect(shown(editor.state)).toEqual([]);
  });
});
