import type { AppSlug } from './types';

export interface CommandPaletteProps {
  onOpenApp: (app: AppSlug) => void;
  onOpenPath: (path: string) => void;
  onToggleTheme: () => void;
  onPickOpen: () => void;
}

export function CommandPalette(_props: CommandPaletteProps) {
  return null;
}
