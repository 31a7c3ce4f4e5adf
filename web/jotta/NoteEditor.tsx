// The surface that edits one note document in a tab: Lettra's bar and page
// around the note's lighter feature set, kept on disk by the save cycle.
import { useInsertionEffect, useRef, useState } from 'react';
import type { Editor } from '@tiptap/core';
import { DocumentKinds } from '../documents/model';
import type { Document } from '../documents/types';
import { DocToolbar } from '../editor-kit/DocToolbar';
import { BackButton, SaveButtons, TitleField } from '../editor-kit/EditorBarParts';
import { useRichTextEditor } from '../editor-kit/useRichTextEditor';
import { useSaveCycle } from '../editor-kit/useSaveCycle';
import { exportFailed, useStatusNote } from '../editor-kit/useStatusNote';
import { noteEditorExtensions } from './extensions';
import { NoteMenus } from './NoteMenus';
import { EMPTY_BODY } from './notes';
import './NoteEditor.css';

export interface NoteEditorProps {
  doc: Document;
  onBack: () => void;
  onOpenDoc: (doc: Document) => void;
}

export const UNTITLED_NOTE = DocumentKinds.note.emptyTitle;

function openingOf(doc: Document) {
  return {
    title: doc.title || UNTITLED_NOTE,
    content: typeof doc.body === 'string' && doc.body ? doc.body : EMPTY_BODY,
    // A body the editor cannot show (an object, a number) is not written over at opening.
    unreadableBody: doc.body !== undefined && doc.body !== null && typeof doc.body !== 'string',
  };
}

export function NoteEditor({ doc, onBack, onOpenDoc }: NoteEditorProps) {
  const [opening] = useState(() => openingOf(doc));
  const editorRef = useRef<Editor | null>(null);
  // The body as it stood when the editor went away: a wait still pending after the tab closed saves this.
  const lastBody = useRef(opening.content);
  const leaving = useRef(false);

  const { cycle, status, title, setTitle } = useSaveCycle({
    doc,
    untitledTitle: UNTITLED_NOTE,
    extension: DocumentKinds.note.extension,
    noun: DocumentKinds.note.noun,
    watchTitleWithoutPath: true,
    initialTitle: opening.title,
    rewriteAtOpening: !opening.unreadableBody,
    // Until the note is changed a save (the one after opening among them) writes the body as the file has it.
    snapshot: () => {
      const editor = editorRef.current;
      return { body: editor && !editor.isDestroyed ? htmlOf(editor) : lastBody.current };
    },
  });

  const { editor, hostRef, htmlOf } = useRichTextEditor({
    extensions: noteEditorExtensions,
    content: opening.content,
    onChange: () => cycle.scheduleSave(),
    onDestroy: (e) => {
      lastBody.current = htmlOf(e);
      editorRef.current = null;
    },
  });
  // Set as the render is committed, before any effect can ask for a save.
  useInsertionEffect(() => {
    editorRef.current = editor;
  });

  const [shownStatus, noteStatus] = useStatusNote(status);

  const back = () => {
    if (leaving.current) return;
    leaving.current = true;
    void cycle.back(onBack);
  };

  return (
    <div className="editor note-editor">
      <div className="ed-bar">
        <BackButton onClick={back} />
        <span className="dg-badge note-badge">Note</span>
        <TitleField value={title} onChange={setTitle} label="Title" />
        <div className="note-tools ed-hscroll">
          <DocToolbar editor={editor} />
        </div>
        {editor ? (
          <NoteMenus editor={editor} title={title} onOpenDoc={onOpenDoc} onExportFailed={(err) => noteStatus(exportFailed(err))} />
        ) : null}
        <SaveButtons cycle={cycle} />
        <span className="ed-status" role="status">
          {shownStatus}
        </span>
      </div>
      <div className="ed-body">
        <div className="ed-scroll">
          <div ref={hostRef} className="page note-doc" />
        </div>
      </div>
    </div>
  );
}
