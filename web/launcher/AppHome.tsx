import type { Theme } from './types';

export interface AppHomeProps {
  app: string;
  theme: string;
  onSetTheme: (theme: Theme) => void;
  onNew: (presetKey: string, template: boolean) => void;
  onOpen: (path: string) => void;
}

export function AppHome(_props: AppHomeProps) {
  return <div className="app-home" />;
}
