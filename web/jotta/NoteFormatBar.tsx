// The notes screen's small formatting bar: each button acts at the editor's
// selection and gives the focus back to it; the delete button stands apart.
import type { MouseEvent, ReactNode } from 'react';
import type { Editor } from '@tiptap/core';

export const HIGHLIGHT_COLOUR = '#fff7a8';

interface FormatButton {
  face: ReactNode;
  tip: string;
  run: (editor: Editor) => void;
}

const buttons: readonly FormatButton[] = [
  { face: <b>B</b>, tip: 'Bold', run: (e) => e.chain().focus().toggleBold().run() },
  { face: <i>I</i>, tip: 'Italic', run: (e) => e.chain().focus().toggleItalic().run() },
  { face: 'H', tip: 'Heading', run: (e) => e.chain().focus().toggleHeading({ level: 2 }).run() },
  { face: '•', tip: 'Bullet list', run: (e) => e.chain().focus().toggleBulletList().run() },
  // The inline editor has no task list: the checklist is a bullet list.
  { face: '☑', tip: 'Checklist', run: (e) => e.chain().focus().toggleBulletList().run() },
  { face: '▮', tip: 'Highlight', run: (e) => e.chain().focus().toggleHighlight({ color: HIGHLIGHT_COLOUR }).run() },
];

// A press on a bar button must not take the focus or selection from the editor.
const keepSelection = (event: MouseEvent) => event.preventDefault();

export function NoteFormatBar({ editor, onDelete }: { editor: Editor | null; onDelete: () => void }) {
  return (
    <div className="nw-mtb" role="toolbar" aria-label="Formatting">
      {buttons.map((b) => (
        <button
          key={b.tip}
          type="button"
          className="nw-mb"
          title={b.tip}
          aria-label={b.tip}
          onMouseDown={keepSelection}
          onClick={() => {
            if (editor && !editor.isDestroyed) b.run(editor);
          }}
        >
          {b.face}
        </button>
      ))}
      <span className="nw-mb-sp" />
      <button type="button" className="nw-mb is-danger" title="Delete note" aria-label="Delete note" onClick={onDelete}>
        🗑
      </button>
    </div>
  );
}
