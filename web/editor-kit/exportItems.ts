// Menu items shared by the rich-text editors' "Export ▾" and "Send to ▾".
import { exportToFile } from '../documents/exports';
import { htmlToMarkdown } from '../documents/markdown';
import { htmlToText } from '../documents/plainText';
import { htmlToSlides } from '../documents/deckExports';
import { newRavelleDocument } from '../documents/newDocuments';
import type { Document } from '../documents/types';
import type { ExportMenuItem } from './ExportMenu';
import { mapSoon, whenReady } from './wholeDocument';

/** An editor's HTML: now, or once a long document still opening is whole (wholeHtmlSoon). */
export type HtmlSoon = () => string | Promise<string>;

/**
 * An item that writes `text()` through the export dialog. A failure (of the text,
 * the dialog or the write) goes to `onFailed`; a cancelled dialog goes nowhere.
 */
export function exportItem(
  label: string,
  ext: string,
  filterLabel: string,
  name: () => string,
  text: () => string | Promise<string>,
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
export function textExportItems(name: () => string, html: HtmlSoon, onFailed: (err: unknown) => void): ExportMenuItem[] {
  return [
    exportItem('Markdown (.md)', 'md', 'Markdown', name, () => mapSoon(html(), htmlToMarkdown), onFailed),
    exportItem('Plain text (.txt)', 'txt', 'Text', name, () => mapSoon(html(), htmlToText), onFailed),
  ];
}

/** An item that hands `make(html)` to `onOpenDoc` once the HTML is there. */
export function sendItem(label: string, html: HtmlSoon, make: (html: string) => Document, onOpenDoc: (doc: Document) => void): ExportMenuItem {
  return { label, run: () => whenReady(html(), (h) => onOpenDoc(make(h))) };
}

/** "Ravelle (headings → slides)": a new deck of the HTML in the default theme, opened in its own tab. */
export function sendToRavelleItem(title: () => string, html: HtmlSoon, onOpenDoc: (doc: Document) => void): ExportMenuItem {
  return sendItem('Ravelle (headings → slides)', html, (h) => newRavelleDocument(title(), htmlToSlides(h)), onOpenDoc);
}
