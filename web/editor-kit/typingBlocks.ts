// This engine lays out text whose white space is kept (pre-wrap, as the editor asks
// for) seven to ten times slower than text whose white space collapses: most of the
// time a long document takes to come in, and a long paragraph's every redraw. A body
// read from a file holds no runs of spaces that would show (reading collapses them),
// so the editor's blocks are laid out collapsed, and only the text blocks at the
// selection's ends keep their spaces while the editor has the focus. Those are the
// only blocks the engine's own typing edits, and it writes a plain space only where
// spaces are kept: elsewhere it writes no-break spaces, which would reach the file.
// The editor reads the selection from the page before every key and composition, so
// the block typed in is this one by the time the engine inserts.
import { Extension } from '@tiptap/core';
import type { EditorState } from '@tiptap/pm/state';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import './typingBlocks.css';

/** On the editor's root: its blocks' white space collapses. */
export const COLLAPSED_CLASS = 'spaces-collapse';
/** On the text blocks at the selection's ends: their white space is kept as typed. */
export const TYPING_CLASS = 'typing-block';

/** Marks the text blocks that hold the ends of `state`'s selection. */
export function typingDecorations(state: EditorState): DecorationSet {
  const { $from, $to } = state.selection;
  const decorations: Decoration[] = [];
  for (const $pos of $from.sameParent($to) ? [$from] : [$from, $to]) {
    if ($pos.depth === 0 || !$pos.parent.isTextblock) continue;
    decorations.push(Decoration.node($pos.before(), $pos.after(), { class: TYPING_CLASS }));
  }
  return decorations.length === 0 ? DecorationSet.empty : DecorationSet.create(state.doc, decorations);
}

const key = new PluginKey<DecorationSet>('typingBlocks');

export const TypingBlocks = Extension.create({
  name: 'typingBlocks',
  addProseMirrorPlugins() {
    return [
      new Plugin<DecorationSet>({
        key,
        state: {
          init: (_config, state) => typingDecorations(state),
          apply: (tr, previous, _old, state) => (tr.docChanged || tr.selectionSet ? typingDecorations(state) : previous),
        },
        props: {
          attributes: { class: COLLAPSED_CLASS },
          decorations: (state) => key.getState(state),
        },
      }),
    ];
  },
});
