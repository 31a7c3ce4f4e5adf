// The empty block the cursor is in shows the editor's placeholder text, as the
// stock placeholder does with its defaults (the current top-level block only), but
// found from the cursor rather than by visiting every block of the document on
// each change, which in a long document is most of a keystroke's script.
import { Extension, isNodeEmpty } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';

export interface PlaceholderOptions {
  placeholder: string;
}

/** The top-level blocks that hold `anchor`, with their positions: two where it sits between them. */
function blocksAt(doc: PMNode, anchor: number): { node: PMNode; pos: number }[] {
  const $anchor = doc.resolve(anchor);
  const index = $anchor.index(0);
  const found: { node: PMNode; pos: number }[] = [];
  for (const i of [index - 1, index]) {
    if (i < 0 || i >= doc.childCount) continue;
    const pos = $anchor.posAtIndex(i, 0);
    const node = doc.child(i);
    if (anchor >= pos && anchor <= pos + node.nodeSize) found.push({ node, pos });
  }
  return found;
}

export const CurrentPlaceholder = Extension.create<PlaceholderOptions>({
  name: 'placeholder',
  addOptions() {
    return { placeholder: '' };
  },
  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('placeholder'),
        props: {
          decorations: ({ doc, selection }) => {
            if (!this.editor.isEditable) return null;
            const empty = blocksAt(doc, selection.anchor).filter(({ node }) => !node.isLeaf && isNodeEmpty(node));
            if (empty.length === 0) return DecorationSet.empty;
            const className = isNodeEmpty(doc) ? 'is-empty is-editor-empty' : 'is-empty';
            return DecorationSet.create(
              doc,
              empty.map(({ node, pos }) =>
                Decoration.node(pos, pos + node.nodeSize, { class: className, 'data-placeholder': this.options.placeholder }),
              ),
            );
          },
        },
      }),
    ];
  },
});
