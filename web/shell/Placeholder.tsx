import type { Document } from '../documents/types';
import { AppMark } from '../catalogue/AppMark';
import { AppCatalogue, type AppSlug } from '../catalogue/catalogue';

export interface PlaceholderProps {
  app: AppSlug;
  /** The document the tab holds, when it stands in for an editor. */
  doc?: Document;
  onBack?: () => void;
}

/** A plain surface for an app whose own surface is not mounted in this build. */
export function Placeholder({ app, doc, onBack }: PlaceholderProps) {
  const title = doc && typeof doc.title === 'string' ? doc.title : '';
  return (
    <div className="ph-surface" data-app={app}>
      <AppMark app={app} size={64} />
      <h1 className="ph-name">{AppCatalogue[app].name}</h1>
      <p className="ph-doc">{title || AppCatalogue[app].tagline}</p>
      {onBack && (
        <button type="button" className="btn ghost sm" onClick={onBack}>
          Back
        </button>
      )}
    </div>
  );
}
