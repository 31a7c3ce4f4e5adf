import type { Document } from '../documents';

export interface DocumentEditorProps {
  doc: Document;
  onBack: () => void;
  onOpenDoc: (doc: Document) => void;
}

export function DocumentEditor({ doc, onBack }: DocumentEditorProps) {
  return (
    <div className="editor">
      <div className="topbar">
        <button type="button" className="btn ghost sm" onClick={onBack}>
          Back
        </button>
        <span>{doc.title}</span>
      </div>
    </div>
  );
}
