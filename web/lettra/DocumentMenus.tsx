// The editor bar's "Export ▾" and "Send to ▾" menus of a Lettra document.
import type { Editor } from '@tiptap/core';
import { escapeHtml } from '../documents/inertHtml';
import type { Document } from '../documents/types';
import { ExportMenu } from '../editor-kit/ExportMenu';
import { exportItem, sendToRavelleItem, textExportItems } from '../editor-kit/exportItems';
import { mapSoon, wholeHtmlSoon } from '../editor-kit/wholeDocument';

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
  const html = () => wholeHtmlSoon(editor);
  const name = () => title || 'document';
  const exports = [
    exportItem('HTML (.html)', 'html', 'HTML', name, () => mapSoon(html(), (h) => htmlPage(title, h)), onExportFailed),
    ...textExportItems(name, html, onExportFailed),
  ];
  const sends = [sendToRavelleItem(() => title || 'Presentation', html, onOpenDoc)];
  return (
    <>
      <ExportMenu items={exports} />
      <ExportMenu items={sends} label="Send to ▾" />
    </>
  );
}
