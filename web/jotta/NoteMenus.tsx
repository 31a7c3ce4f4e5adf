// The note editor bar's "Export ▾" and "Send to ▾" menus.
import type { Editor } from '@tiptap/core';
import { newLettraDocument } from '../documents/newDocuments';
import type { Document } from '../documents/types';
import { ExportMenu } from '../editor-kit/ExportMenu';
import { sendItem, sendToRavelleItem, textExportItems } from '../editor-kit/exportItems';
import { wholeHtmlSoon } from '../editor-kit/wholeDocument';

export interface NoteMenusProps {
  editor: Editor;
  /** The title field's text. */
  title: string;
  onOpenDoc?: (doc: Document) => void;
  onExportFailed: (err: unknown) => void;
}

export function NoteMenus({ editor, title, onOpenDoc, onExportFailed }: NoteMenusProps) {
  const html = () => wholeHtmlSoon(editor);
  const sent = () => title || 'Note';
  return (
    <>
      <ExportMenu items={textExportItems(() => title || 'note', html, onExportFailed)} />
      {onOpenDoc && (
        <ExportMenu
          label="Send to ▾"
          items={[
            sendItem('Lettra (document)', html, (h) => newLettraDocument(sent(), h), onOpenDoc),
            sendToRavelleItem(sent, html, onOpenDoc),
          ]}
        />
      )}
    </>
  );
}
