import type { AppPreset } from '../documents/presets';

/** The stylesheet-drawn miniature of a preset: a page, a slide or a grid, by app. */
function Preview({ app }: { app: string }) {
  if (app === 'ravelle') {
    return (
      <span className="pv pv-slide" aria-hidden="true">
        <span />
        <span />
        <span />
      </span>
    );
  }
  if (app === 'tallix') {
    return (
      <span className="pv pv-grid" aria-hidden="true">
        {Array.from({ length: 6 }, (_, i) => (
          <span key={i} />
        ))}
      </span>
    );
  }
  return (
    <span className="pv" aria-hidden="true">
      <span />
      <span />
      <span />
    </span>
  );
}

export interface PresetCardProps {
  app: string;
  preset: AppPreset;
  onChoose: () => void;
}

export function PresetCard({ app, preset, onChoose }: PresetCardProps) {
  return (
    <button type="button" className="preset" onClick={onChoose}>
      <Preview app={app} />
      <span className="pt">{preset.label}</span>
      <span className="pd">{preset.desc}</span>
    </button>
  );
}
