// The surface that edits one Lettra document in a tab: the editor bar, the
// formatting toolbar band, the page and the status bar.
import { useCallback, useInsertionEffect, useRef, useState } from 'react';
import type { Editor } from '@tiptap/core';
import { DocumentKinds } from '../documents/model';
import type { Document, LettraMeta } from '../documents/types';
import { DocToolbar } from '../editor-kit/DocToolbar';
import { readyDocumentHtml } from '../editor-kit/documentHtml';
import { BackButton, SaveButtons, TitleField } from '../editor-kit/EditorBarParts';
import { useRichTextEditor } from '../editor-kit/useRichTextEditor';
import { useStore } from '../editor-kit/store';
import { useSaveCycle } from '../editor-kit/useSaveCycle';
import { exportFailed, useStatusNote } from '../editor-kit/useStatusNote';
import { DocumentMenus } from './DocumentMenus';
import { lettraExtensions } from './extensions';
import { openingOf, UNTITLED_DOCUMENT } from './opening';
import { KEPT_FROM, lettraSaver } from './save';
import { documentStats, type DocumentStats } from './stats';
import { SidePanel } from './OutlinePanel';
import { StatusBar } from './StatusBar';
import './DocumentEditor.css';

export interface DocumentEditorProps {
  doc: Document;
  onBack: () => void;
  onOpenDoc: (doc: Document) => void;
}

const NO_STATS: DocumentStats = { words: 0, chars: 0, pages: 1 };

export function DocumentEditor({ doc, onBack, onOpenDoc }: DocumentEditorProps) {
  const [opening] = useState(() => openingOf(doc));
  const [{ meta }, metaStore] = useStore(() => ({ meta: opening.meta }));
  const [panelOpen, setPanelOpen] = useState(opening.preset !== 'document');
  const editorRef = useRef<Editor | null>(null);
  // The body as it stood when the editor went away: a wait still pending after
  // the tab closed saves this.
  const lastBody = useRef(opening.content);
  const leaving = useRef(false);
  // The body the last snapshot read from the editor, and the editor state it came from:
  // a save of that body sends the editor's escaped blocks.
  const snapped = useRef<{ body: string; editor: Editor; state: unknown } | null>(null);
  // The editor's readers of the last committed render (written below, once the editor hook ran).
  const htmlOfRef = useRef<(editor: Editor) => string>(() => '');
  const escapedHtmlOfRef = useRef<(editor: Editor) => string[]>(() => []);
  // eslint-disable-next-line react-hooks/refs -- the saver keeps this reader for its saves and calls it only then
  const [saveService] = useState(() => ({
    saveDocument: lettraSaver((body) => {
      const last = snapped.current;
      const editor = editorRef.current;
      if (!last || last.body !== body || last.editor !== editor || editor.isDestroyed || editor.state.doc !== last.state) return null;
      return escapedHtmlOfRef.current(editor);
    }, KEPT_FROM),
    readySnapshot: async () => {
      const editor = editorRef.current;
      if (editor && !editor.isDestroyed) await readyDocumentHtml(editor);
    },
  }));

  const { cycle, status, title, setTitle } = useSaveCycle({
    doc,
    untitledTitle: UNTITLED_DOCUMENT,
    extension: DocumentKinds.lettra.extension,
    noun: DocumentKinds.lettra.noun,
    watchTitleWithoutPath: true,
    initialTitle: opening.title,
    rewriteAtOpening: !opening.unreadableBody,
    services: saveService,
    snapshot: () => {
      const editor = editorRef.current;
      if (!editor || editor.isDestroyed) {
        snapped.current = null;
        return { body: lastBody.current, meta: metaStore.get().meta };
      }
      const body = htmlOfRef.current(editor);
      snapped.current = { body, editor, state: editor.state.doc };
      return { body, meta: metaStore.get().meta };
    },
  });

  const { editor, hostRef, htmlOf, escapedHtmlOf, loading } = useRichTextEditor({
    extensions: lettraExtensions,
    content: opening.content,
    onChange: () => cycle.scheduleSave(),
    onDestroy: (e) => {
      lastBody.current = htmlOfRef.current(e);
      editorRef.current = null;
    },
  });
  // A save before any edit writes the body as it was read, not as the editor respells it.
  useInsertionEffect(() => {
    editorRef.current = editor;
    htmlOfRef.current = htmlOf;
    escapedHtmlOfRef.current = escapedHtmlOf;
  });

  // Counted at opening, once a long body is whole and whenever the status text
  // changes, never per keystroke.
  const [counted, setCounted] = useState<{ at: unknown[]; stats: DocumentStats }>({ at: [], stats: NO_STATS });
  const countAt = [editor, status, loading];
  if (editor && countAt.some((v, i) => v !== counted.at[i])) setCounted({ at: countAt, stats: documentStats(editor.state.doc) });
  const stats = counted.stats;

  const [shownStatus, noteStatus] = useStatusNote(status);
  const onMetaChange = useCallback(
    (next: LettraMeta) => {
      metaStore.set({ meta: next });
      cycle.scheduleSave();
    },
    [cycle, metaStore],
  );

  const back = () => {
    if (leaving.current) return;
    leaving.current = true;
    void cycle.back(onBack);
  };

  const { page } = opening;
  return (
    <div className="editor">
      <div className="ed-bar">
        <BackButton onClick={back} />
        <button
          type="button"
          className={panelOpen ? 'ed-icon is-on' : 'ed-icon'}
          title="Outline & notes"
          aria-pressed={panelOpen}
          onClick={() => setPanelOpen(!panelOpen)}
        >
          ☰
        </button>
        <TitleField value={title} onChange={setTitle} label="Title" />
        <span className="ed-fill" />
        <DocumentMenus editor={editor} title={title} onOpenDoc={onOpenDoc} onExportFailed={(err) => noteStatus(exportFailed(err))} />
        <SaveButtons cycle={cycle} />
      </div>
      <div className="ed-ribbon-row ed-hscroll">
        <DocToolbar editor={editor} />
      </div>
      <div className="ed-body">
        {panelOpen && <SidePanel preset={opening.preset} editor={editor} meta={meta} onMetaChange={onMetaChange} />}
        <div className="ed-scroll">
          <div
            ref={hostRef}
            className={page.page ? `page ${page.page}` : 'page'}
            style={{ fontFamily: page.font, fontSize: page.fontSize, lineHeight: page.lineHeight }}
          />
        </div>
      </div>
      <StatusBar stats={stats} status={shownStatus} />
    </div>
  );
}
