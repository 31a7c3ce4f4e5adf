import { useRef } from 'react';
import type { AppPreset } from '../documents/presets';
import { useDialogFocus } from '../editor-kit/focus';
import { PresetCard } from './PresetCard';

const PHRASES: Record<string, string> = {
  lettra: 'page and tools',
  ravelle: 'theme and a blank slide',
  tallix: 'columns for the job',
};

export interface NewDocumentDialogProps {
  app: string;
  /** The app's name, lower-cased. */
  appWord: string;
  presets: readonly AppPreset[];
  onChoose: (key: string) => void;
  onClose: () => void;
}

/** The app home's dialog of presets; a click on the backdrop itself closes it. */
export function NewDocumentDialog({ app, appWord, presets, onChoose, onClose }: NewDocumentDialogProps) {
  const dialogRef = useRef<HTMLDivElement>(null);
  useDialogFocus(dialogRef);
  return (
    <div
      className="modal-bg"
      onClick={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div className="modal" role="dialog" aria-modal="true" aria-label={`New ${appWord}`} ref={dialogRef} tabIndex={-1}>
        <h3>{`New ${appWord}`}</h3>
        <p className="s">
          {`A preset sets up the ${PHRASES[app] ?? 'page and tools'} \u2014 you fill it in. For predesigned content, close this and pick a template.`}
        </p>
        <div className="presets">
          {presets.map((p) => (
            <PresetCard key={p.key} app={app} preset={p} onChoose={() => onChoose(p.key)} />
          ))}
        </div>
        <div className="modal-actions">
          <button type="button" className="btn ghost" onClick={onClose}>
            Cancel
          </button>
        </div>
      </div>
    </div>
  );
}
