// The pieces of an editor bar that the document and note editors share: Back,
// the title field, and the save cycle's "Save to…" and "Hollinet" buttons.
import type { SaveCycle } from './saveCycle';
import './editor.css';

export function BackButton({ onClick }: { onClick: () => void }) {
  return (
    <button type="button" className="ed-icon" title="Back" aria-label="Back" onClick={onClick}>
      ‹
    </button>
  );
}

export function TitleField({ value, onChange, label }: { value: string; onChange: (text: string) => void; label: string }) {
  return (
    <input
      className="ed-title"
      type="text"
      aria-label={label}
      spellCheck={false}
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

export function SaveButtons({ cycle }: { cycle: SaveCycle }) {
  return (
    <>
      <button type="button" className="ed-action" onClick={() => void cycle.saveAs()}>
        Save to…
      </button>
      <button type="button" className="ed-action" title="Sign in to sync" onClick={() => cycle.cloudSync()}>
        Hollinet
      </button>
    </>
  );
}
