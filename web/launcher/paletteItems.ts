// The command palette's rows as plain data: the fixed rows are actions of the
// registry, the recents open their files.
import { actionById, runAction, type ActionContext, type ActionId } from '../actions/registry';
import type { RecentEntry } from '../documents/types';
import { appOfKind, type AppSlug } from '../catalogue/catalogue';
import { shownTitle } from './recents';

/** What a row does when it runs. */
export type PaletteAction = { type: 'action'; id: ActionId } | { type: 'open-path'; path: string };

export interface PaletteItem {
  id: string;
  label: string;
  hint: string;
  /** An app whose mark is the row's icon; absent when the row has a glyph (or no icon at all). */
  mark?: AppSlug;
  glyph?: string;
  run: PaletteAction;
}

/** The actions of the fixed rows, in their order (apps in catalogue order). */
const PALETTE_ACTIONS: readonly ActionId[] = ['open-lettra', 'open-ravelle', 'open-tallix', 'open-jotta', 'open-hollin', 'open-file', 'toggle-theme'];

export const COMMAND_ROWS: readonly PaletteItem[] = PALETTE_ACTIONS.map((id) => {
  const { row, label, hint, mark, glyph } = actionById(id).palette!;
  return { id: row, label, hint, ...(mark ? { mark } : {}), ...(glyph ? { glyph } : {}), run: { type: 'action', id } };
});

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

/** What the palette offers the actions of its rows. */
const paletteContext = (h: PaletteHandlers): ActionContext => ({
  openApp: h.onOpenApp,
  openFromDialog: h.onPickOpen,
  toggleTheme: h.onToggleTheme,
});

export function runPaletteAction(action: PaletteAction, handlers: PaletteHandlers): void {
  if (action.type === 'open-path') handlers.onOpenPath(action.path);
  else runAction(action.id, paletteContext(handlers));
}
