// Menu items shared by the rich-text editors' "Export ▾" and "Send to ▾".
import { exportToFile } from '../documents/exports';
import { htmlToMarkdown } from '../documents/markdown';
import { htmlToText } from '../documents/plainText';
import { htmlToSlides } from '../documents/deckExports';
import { newRavelleDocument } from '../documents/newDocuments';
import type { Document } from '../documents/types';
import type { ExportMenuItem } from './ExportMenu';

/**
 * An item that writes `text()` through the export dialog. A failure (of the text,
 * the dialog or the write) goes to `onFailed`; a cancelled dialog goes nowhere.
 */
export function exportItem(
  label: string,
  ext: string,
  filterLabel: string,
  name: () => string,
  text: () => string,
  onFailed: (err: unknown) => void,
): ExportMenuItem {
  return {
    label,
    run: () => {
      void (async () => exportToFile(name(), ext, filterLabel, text()))().catch(onFailed);
    },
  };
}

/** "Markdown (.md)" and "Plain text (.txt)" of an editor's HTML. */
export function textExportItems(name: () => string, html: () => string, onFailed: (err: unknown) => void): ExportMenuItem[] {
  return [
    exportItem('Markdown (.md)', 'md', 'Markdown', name, () => htmlToMarkdown(html()), onFailed),
    exportItem('Plain text (.txt)', 'txt', 'Text', name, () => htmlToText(html()), onFailed),
  ];
}

/** "Ravelle (headings → slides)": a new deck of the HTML in the default theme, opened in its own tab. */
export function sendToRavelleItem(title: () => string, html: () => string, onOpenDoc: (doc: Document) => void): ExportMenuItem {
  return { label: 'Ravelle (headings → slides)', run: () => onOpenDoc(newRavelleDocument(title(), htmlToSlides(html()))) };
}
