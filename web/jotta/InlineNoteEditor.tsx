// The current note in the main pane: its title, the formatting bar and the
// editor. A new editor is made for each note shown, so undo never reaches into
// the note shown before, and loading a note is never taken for an edit.
import { useEffect, useInsertionEffect, useRef, useState } from 'react';
import type { Editor } from '@tiptap/core';
import { useRichTextEditor } from '../editor-kit/useRichTextEditor';
import { inlineNoteExtensions } from './extensions';
import { NoteFormatBar } from './NoteFormatBar';
import type { CurrentNote, NotesSession } from './session';

export function InlineNoteEditor({ session, note }: { session: NotesSession; note: CurrentNote }) {
  return (
    <>
      <input
        className="nw-title"
        type="text"
        placeholder="Title"
        aria-label="Title"
        spellCheck={false}
        value={note.title}
        readOnly={note.serial < 0}
        onChange={(event) => session.setTitle(event.target.value)}
      />
      {/* A note still being read shows no editor: nothing can be typed into the wrong body. */}
      {note.serial > 0 ? <NoteBody key={note.serial} session={session} path={note.path} body={note.body} /> : null}
    </>
  );
}

function NoteBody({ session, path, body }: { session: NotesSession; path: string; body: string }) {
  const [content] = useState(body);
  const live = useRef<Editor | null>(null);
  // A title edit alone writes the body back as the file has it.
  const { editor, hostRef, htmlOf } = useRichTextEditor({
    extensions: inlineNoteExtensions,
    content,
    autofocus: false,
    onChange: () => session.scheduleSave(),
    onDestroy: (e) => {
      live.current = null;
      session.editorReleased(path, htmlOf(e));
    },
  });
  // Set as the render is committed, before any effect can ask for the body.
  useInsertionEffect(() => {
    live.current = editor;
  });

  useEffect(() => {
    session.attachEditor((asked) => (asked === path && live.current && !live.current.isDestroyed ? htmlOf(live.current) : null));
  }, [session, path, htmlOf]);

  return (
    <>
      <NoteFormatBar editor={editor} onDelete={() => void session.deleteNote()} />
      <div className="nw-edit" ref={hostRef} />
    </>
  );
}
