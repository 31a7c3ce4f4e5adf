// The editor bar's "Export ▾" and "Send to ▾" menus of a Lettra document.
import type { Editor } from '@tiptap/core';
import {
  escapeHtml, exportToFile, htmlToMarkdown, htmlToSlides, htmlToText, newRavelleDocument, type Document,
} from '../documents';
import { ExportMenu } from '../editor-kit/ExportMenu';

export interface DocumentMenusProps {
  editor: Editor | null;
  /** The title field's text. */
  title: string;
  onOpenDoc: (doc: Document) => void;
  /** Told of an export that could not be written; a cancelled dialog tells nothing. */
  onExportFailed: (err: unknown) => void;
}

/** The HTML export: a page of its own around the editor's HTML. */
export function htmlPage(title: string, html: string): string {
  return `<!doctype html><meta charset="utf-8"><title>${escapeHtml(title)}</title>${html}`;
}

export function DocumentMenus({ editor, title, onOpenDoc, onExportFailed }: DocumentMenusProps) {
  const html = () => (editor && !editor.isDestroyed ? editor.getHTML() : '');
  const exporting = (ext: string, label: string, text: (html: string) => string) => () => {
    void (async () => exportToFile(title || 'document', ext, label, text(html())))().catch(onExportFailed);
  };
  const exports = [
    { label: 'HTML (.html)', run: exporting('html', 'HTML', (h) => htmlPage(title, h)) },
    { label: 'Markdown (.md)', run: exporting('md', 'Markdown', htmlToMarkdown) },
    { label: 'Plain text (.txt)', run: exporting('txt', 'Text', htmlToText) },
  ];
  const sends = [
    {
      label: 'Ravelle (headings → slides)',
      run: () => onOpenDoc(newRavelleDocument(title || 'Presentation', htmlToSlides(html()))),
    },
  ];
  return (
    <>
      <ExportMenu items={exports} />
      <ExportMenu items={sends} label="Send to ▾" />
    </>
  );
}
