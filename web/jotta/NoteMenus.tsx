// The note editor bar's "Export ▾" and "Send to ▾" menus.
import type { Editor } from '@tiptap/core';
import { newLettraDocument } from '../documents/newDocuments';
import type { Document } from '../documents/types';
import { ExportMenu } from '../editor-kit/ExportMenu';
import { sendToRavelleItem, textExportItems } from '../editor-kit/exportItems';
import { wholeHtml } from '../editor-kit/wholeDocument';

export interface NoteMenusProps {
  editor: Editor;
  /** The title field's text. */
  title: string;
  onOpenDoc?: (doc: Document) => void;
  onExportFailed: (err: unknown) => void;
}

export function NoteMenus({ editor, title, onOpenDoc, onExportFailed }: NoteMenusProps) {
  const html = () => wholeHtml(editor);
  const sent = () => title || 'Note';
  return (
    <>
      <ExportMenu items={textExportItems(() => title || 'note', html, onExportFailed)} />
      {onOpenDoc && (
        <ExportMenu
          label="Send to ▾"
          items={[
            { label: 'Lettra (document)', run: () => onOpenDoc(newLettraDocument(sent(), html())) },
            sendToRavelleItem(sent, html, onOpenDoc),
          ]}
        />
      )}
    </>
  );
}
