// The note editor's "Export ▾" and "Send to ▾" menus. Each reads the editor's
// HTML when it is chosen; sending opens a new, unsaved document and leaves the
// note as it is.
import type { Editor } from '@tiptap/core';
import {
  exportToFile, htmlToMarkdown, htmlToSlides, htmlToText, newLettraDocument, newRavelleDocument, type Document,
} from '../documents';
import { ExportMenu } from '../editor-kit/ExportMenu';

export interface NoteMenusProps {
  editor: Editor | null;
  /** The title field's text. */
  title: string;
  onOpenDoc?: (doc: Document) => void;
  onExportFailed: (err: unknown) => void;
}

export function NoteMenus({ editor, title, onOpenDoc, onExportFailed }: NoteMenusProps) {
  const html = () => (editor && !editor.isDestroyed ? editor.getHTML() : '');
  const exporting = (ext: string, label: string, text: (html: string) => string) => () => {
    void (async () => exportToFile(title || 'note', ext, label, text(html())))().catch(onExportFailed);
  };
  const exports = [
    { label: 'Markdown (.md)', run: exporting('md', 'Markdown', htmlToMarkdown) },
    { label: 'Plain text (.txt)', run: exporting('txt', 'Text', htmlToText) },
  ];
  const named = () => title || 'Note';
  return (
    <>
      <ExportMenu items={exports} />
      {onOpenDoc && (
        <ExportMenu
          label="Send to ▾"
          items={[
            { label: 'Lettra (document)', run: () => onOpenDoc(newLettraDocument(named(), html())) },
            { label: 'Ravelle (headings → slides)', run: () => onOpenDoc(newRavelleDocument(named(), htmlToSlides(html()))) },
          ]}
        />
      )}
    </>
  );
}
