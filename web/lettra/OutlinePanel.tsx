// The side panel beside the page: the outline, and for a novel its character
// and story-note lists.
import { memo, useEffect, useState } from 'react';
import type { Editor } from '@tiptap/core';
import type { LettraMeta } from '../documents/types';
import { buildOutline, outlineOf, sameOutline, type OutlineEntry } from './outline';
import { storedList, withList } from './storyLists';
import { StoryList } from './StoryList';
import './OutlinePanel.css';

export interface OutlinePanelProps {
  preset: string;
  editor: Editor | null;
  outline: readonly OutlineEntry[];
  meta: LettraMeta;
  onMetaChange: (meta: LettraMeta) => void;
}

const outlineTitle = (preset: string) => (preset === 'novel' ? 'Manuscript' : preset === 'screenplay' ? 'Scenes' : 'Outline');

const emptyText = (preset: string) =>
  preset === 'screenplay' ? 'Scene headings appear here (INT. / EXT. …)' : 'Headings appear here as you write.';

export function OutlinePanel({ preset, editor, outline, meta, onMetaChange }: OutlinePanelProps) {
  // The list shown keeps its entries while only their places move (see useOutline): the
  // entry's place is read from the document as it is now.
  const jump = (index: number) => {
    if (!editor || editor.isDestroyed) return;
    const entry = outlineOf(editor.state.doc, preset)[index];
    if (!entry) return;
    const at = Math.min(entry.pos + 1, editor.state.doc.content.size);
    // Focused first: the view scrolls to the selection it finds in the page, and
    // without the focus that is still the caret chosen before.
    editor.view.focus();
    editor.chain().setTextSelection(at).scrollIntoView().run();
  };
  return (
    <aside className="outline-panel" aria-label="Outline & notes">
      <section className="op-section">
        <h3 className="op-h">{outlineTitle(preset)}</h3>
        {outline.length === 0 ? (
          <p className="op-empty">{emptyText(preset)}</p>
        ) : (
          <ul className="op-list">
            {outline.map((entry, i) => (
              <li key={i}>
                <button
                  type="button"
                  className="op-item"
                  style={{ paddingLeft: 8 + 12 * (entry.level - 1) }}
                  title={entry.label || 'Untitled'}
                  onClick={() => jump(i)}
                >
                  <span className="op-num">{i + 1}</span>
                  <span className="op-label">{entry.label || 'Untitled'}</span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </section>
      {preset === 'novel' && (
        <>
          <StoryList
            title="Characters"
            placeholder="Add a character"
            items={storedList(meta, 'characters')}
            onChange={(next) => onMetaChange(withList(meta, 'characters', next))}
            withText
          />
          <StoryList
            title="Story notes"
            placeholder="Add a note or plot point"
            items={storedList(meta, 'notes')}
            onChange={(next) => onMetaChange(withList(meta, 'notes', next))}
            withText={false}
          />
        </>
      )}
    </aside>
  );
}

/**
 * The outline of the editor's content, rebuilt after every change of it. A keystroke moves
 * every heading after it: the list shown changes only when what it shows does, so a long
 * document's keystroke does not redraw thousands of entries.
 */
export function useOutline(editor: Editor | null, preset: string): readonly OutlineEntry[] {
  const [outline, setOutline] = useState<readonly OutlineEntry[]>([]);
  useEffect(() => {
    if (!editor) return undefined;
    const update = () => {
      const next = buildOutline(editor, preset);
      setOutline((shown) => (sameOutline(shown, next) ? shown : next));
    };
    update();
    editor.on('update', update);
    return () => {
      editor.off('update', update);
    };
  }, [editor, preset]);
  return outline;
}

/**
 * The panel as the document editor shows it. It keeps the outline itself, so a
 * keystroke that moves the headings redraws the panel and not the whole editor.
 */
export const SidePanel = memo(function SidePanel(props: Omit<OutlinePanelProps, 'outline'>) {
  const outline = useOutline(props.editor, props.preset);
  return <OutlinePanel {...props} outline={outline} />;
});
