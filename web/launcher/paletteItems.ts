// The command palette's rows as plain data, and the one dispatcher that runs them.
import type { RecentEntry } from '../documents';
import { appOfKind, type AppSlug } from './catalogue';
import { shownTitle } from './recents';

/** What a row does when it runs; the palette's dispatcher maps each to one root action. */
export type PaletteAction =
  | { type: 'open-app'; app: AppSlug }
  | { type: 'pick-open' }
  | { type: 'toggle-theme' }
  | { type: 'open-path'; path: string };

export interface PaletteItem {
  id: string;
  label: string;
  hint: string;
  /** An app whose mark is the row's icon; absent when the row has a glyph (or no icon at all). */
  mark?: AppSlug;
  glyph?: string;
  run: PaletteAction;
}

const appRow = (app: AppSlug, name: string, hint: string): PaletteItem => ({
  id: `app-${app}`,
  label: `Open ${name}`,
  hint,
  mark: app,
  run: { type: 'open-app', app },
});

/** The fixed rows, apps in catalogue order. */
export const COMMAND_ROWS: readonly PaletteItem[] = [
  appRow('lettra', 'Lettra', 'Documents'),
  appRow('ravelle', 'Ravelle', 'Presentations'),
  appRow('tallix', 'Tallix', 'Spreadsheets'),
  appRow('jotta', 'Jotta', 'Quick notes'),
  appRow('hollin', 'Hollin', 'Your files'),
  { id: 'open-file', label: 'Open file\u2026', hint: 'From this computer', glyph: '\u{1F4C2}', run: { type: 'pick-open' } },
  { id: 'theme', label: 'Toggle dark mode', hint: 'Appearance', glyph: '\u25D0', run: { type: 'toggle-theme' } },
];

function recentRow(entry: RecentEntry, ageOf: (ms: number) => string): PaletteItem {
  const app = appOfKind(entry.kind);
  return {
    id: `recent-${entry.id}`,
    label: shownTitle(entry),
    hint: ageOf(entry.updated),
    ...(app ? { mark: app } : {}),
    run: { type: 'open-path', path: entry.path },
  };
}

/**
 * The palette's rows for a query. With a query, matching recents come first
 * (up to eight); without one, the commands lead and five recents follow.
 */
export function paletteItems(
  query: string,
  recents: readonly RecentEntry[],
  ageOf: (ms: number) => string,
): PaletteItem[] {
  const q = query.trim().toLowerCase();
  const recentRows = recents
    .filter((e) => (typeof e.title === 'string' ? e.title : '').toLowerCase().includes(q))
    .slice(0, q ? 8 : 5)
    .map((e) => recentRow(e, ageOf));
  const commandRows = COMMAND_ROWS.filter((row) => `${row.label} ${row.hint}`.toLowerCase().includes(q));
  return q ? [...recentRows, ...commandRows] : [...commandRows, ...recentRows];
}

export interface PaletteHandlers {
  onOpenApp: (app: AppSlug) => void;
  onOpenPath: (path: string) => void;
  onToggleTheme: () => void;
  onPickOpen: () => void;
}

export function runPaletteAction(action: PaletteAction, handlers: PaletteHandlers): void {
  switch (action.type) {
    case 'open-app':
      handlers.onOpenApp(action.app);
      return;
    case 'open-path':
      handlers.onOpenPath(action.path);
      return;
    case 'pick-open':
      handlers.onPickOpen();
      return;
    case 'toggle-theme':
      handlers.onToggleTheme();
      return;
  }
}
