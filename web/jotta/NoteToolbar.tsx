// The note editor's formatting row. It stands in for the document editor's
// shared toolbar until that toolbar is in the kit; the note editor then shows
// that one instead, with the same editor.
import { useEffect, useReducer, type MouseEvent } from 'react';
import type { Editor } from '@tiptap/core';

interface Control {
  face: string;
  tip: string;
  run: (e: Editor) => boolean;
  active: (e: Editor) => boolean;
}

const controls: ReadonlyArray<Control | 'sep'> = [
  { face: 'B', tip: 'Bold', run: (e) => e.chain().focus().toggleBold().run(), active: (e) => e.isActive('bold') },
  { face: 'I', tip: 'Italic', run: (e) => e.chain().focus().toggleItalic().run(), active: (e) => e.isActive('italic') },
  { face: 'U', tip: 'Underline', run: (e) => e.chain().focus().toggleUnderline().run(), active: (e) => e.isActive('underline') },
  { face: 'S', tip: 'Strikethrough', run: (e) => e.chain().focus().toggleStrike().run(), active: (e) => e.isActive('strike') },
  'sep',
  { face: 'H1', tip: 'Heading 1', run: (e) => e.chain().focus().toggleHeading({ level: 1 }).run(), active: (e) => e.isActive('heading', { level: 1 }) },
  { face: 'H2', tip: 'Heading 2', run: (e) => e.chain().focus().toggleHeading({ level: 2 }).run(), active: (e) => e.isActive('heading', { level: 2 }) },
  { face: '•', tip: 'Bullet list', run: (e) => e.chain().focus().toggleBulletList().run(), active: (e) => e.isActive('bulletList') },
  { face: '1.', tip: 'Numbered list', run: (e) => e.chain().focus().toggleOrderedList().run(), active: (e) => e.isActive('orderedList') },
  { face: '❝', tip: 'Quote', run: (e) => e.chain().focus().toggleBlockquote().run(), active: (e) => e.isActive('blockquote') },
  'sep',
  { face: '⇤', tip: 'Align left', run: (e) => e.chain().focus().setTextAlign('left').run(), active: (e) => e.isActive({ textAlign: 'left' }) },
  { face: '↔', tip: 'Align centre', run: (e) => e.chain().focus().setTextAlign('center').run(), active: (e) => e.isActive({ textAlign: 'center' }) },
  { face: '⇥', tip: 'Align right', run: (e) => e.chain().focus().setTextAlign('right').run(), active: (e) => e.isActive({ textAlign: 'right' }) },
];

const keepSelection = (event: MouseEvent) => event.preventDefault();

export function NoteToolbar({ editor }: { editor: Editor }) {
  // Follow the selection so pressed states stay true.
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    editor.on('transaction', redraw);
    return () => {
      editor.off('transaction', redraw);
    };
  }, [editor]);

  return (
    <div className="note-tb" role="toolbar" aria-label="Formatting">
      {controls.map((c, i) =>
        c === 'sep' ? (
          <span key={`sep${i}`} className="tb-sep" />
        ) : (
          <button
            key={c.tip}
            type="button"
            className={c.active(editor) ? 'tb-btn is-active' : 'tb-btn'}
            title={c.tip}
            aria-label={c.tip}
            onMouseDown={keepSelection}
            onClick={() => c.run(editor)}
          >
            {c.face}
          </button>
        ),
      )}
    </div>
  );
}
