// One rich-text editor for the life of a surface, mounted into the element
// that `hostRef` is given (the page), so the editor's content is the page's
// only child.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { createDocument, Editor, resolveFocusPosition, type AnyExtension } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { EditorState } from '@tiptap/pm/state';
import { handleEditCommands } from '../actions/editCommands';
import { documentHtml, escapedDocumentHtml, escapedTwice, warmDocumentHtml } from './documentHtml';
import { loadDocumentFonts, richTextFamilies } from './fonts/documentFonts';

export interface RichTextEditorOptions {
  extensions: () => AnyExtension[];
  /** The HTML the editor opens with; read once. */
  content: string;
  /** Each step that changes the document (typing, formatting, paste, undo); not cursor moves. */
  onChange: (editor: Editor) => void;
  /** Runs just before the editor is destroyed, while its content can still be read. */
  onDestroy?: (editor: Editor) => void;
  /** Where the cursor starts with the focus; false leaves the focus where it is. The end by default. */
  autofocus?: 'end' | false;
}

export function useRichTextEditor(options: RichTextEditorOptions) {
  const [editor, setEditor] = useState<Editor | null>(null);
  const [host, setHost] = useState<HTMLElement | null>(null);
  const latest = useRef(options);
  latest.current = options;
  const opened = useRef<{ editor: Editor; doc: PMNode; content: string } | null>(null);

  useLayoutEffect(() => {
    if (!host) return undefined;
    const autofocus = latest.current.autofocus ?? 'end';
    // The editor draws the content it is made with once without its node views and
    // again when they come; made empty and given the content after, a long body is
    // drawn once.
    const instance = new Editor({
      element: host,
      extensions: latest.current.extensions(),
      content: '',
      autofocus,
      onUpdate: ({ editor: e }) => latest.current.onChange(e),
    });
    const doc = createDocument(latest.current.content, instance.schema);
    instance.view.updateState(
      EditorState.create({ doc, plugins: instance.state.plugins, selection: resolveFocusPosition(doc, autofocus) ?? undefined }),
    );
    opened.current = { editor: instance, doc: instance.state.doc, content: latest.current.content };
    setEditor(instance);
    const stopWarming = warmDocumentHtml(instance);
    loadDocumentFonts(richTextFamilies(instance.state.doc));
    // The menu's Select all, Undo and Redo act on the editor's own selection and
    // history; Cut, Copy and Paste then go through the editor's clipboard handling.
    const stopEditCommands = handleEditCommands(host, (name) => {
      if (name === 'selectAll') return instance.chain().focus().selectAll().run();
      if (name === 'undo') return instance.chain().focus().undo().run() || true;
      if (name === 'redo') return instance.chain().focus().redo().run() || true;
      return false;
    });
    return () => {
      stopWarming();
      stopEditCommands();
      latest.current.onDestroy?.(instance);
      instance.destroy();
      setEditor(null);
    };
  }, [host]);

  const hostRef = useCallback((element: HTMLElement | null) => setHost(element), []);

  /**
   * The HTML a save writes: the content exactly as it was opened while the
   * document is as it was then (a title edit, or an edit undone), else the
   * editor's HTML. Reading a body in and writing it out again may respell what
   * another program wrote, and nobody asked for that.
   */
  const htmlOf = useCallback((instance: Editor): string => {
    const start = opened.current;
    return start && start.editor === instance && instance.state.doc.eq(start.doc) ? start.content : documentHtml(instance);
  }, []);

  /** htmlOf(instance) escaped twice, in pieces (see escapedDocumentHtml). */
  const escapedHtmlOf = useCallback((instance: Editor): string[] => {
    const start = opened.current;
    return start && start.editor === instance && instance.state.doc.eq(start.doc)
      ? [escapedTwice(start.content)]
      : escapedDocumentHtml(instance);
  }, []);

  return { editor, hostRef, htmlOf, escapedHtmlOf };
}
