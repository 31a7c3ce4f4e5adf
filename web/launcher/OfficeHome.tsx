import type { AppSlug } from './types';

export interface OfficeHomeProps {
  onOpenLocal: (path: string) => void;
  onLaunch: (app: AppSlug) => void;
}

export function OfficeHome(_props: OfficeHomeProps) {
  return <div className="oh" />;
}
