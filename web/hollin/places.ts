// What the file browser shows that needs no display: places, breadcrumbs, the
// own folder taken from a picked file, sizes and ages. Paths on this platform
// are joined with "/" and split only at "/"; a backslash is an ordinary
// character of a file name.
import type { UserFolders } from '../host/native';
import { appOfKind, type AppSlug } from '../catalogue/catalogue';

export type PlaceIcon = 'cloud' | 'document' | 'picture' | 'video' | 'download' | 'monitor' | 'hash';

export interface Place {
  id: string;
  label: string;
  path: string;
  icon: PlaceIcon;
  second?: string;
}

/** An own folder as the settings store keeps it. */
export interface CustomFolder {
  id: string;
  label: string;
  path: string;
}

const STANDARD: ReadonlyArray<{ id: keyof UserFolders; label: string; icon: PlaceIcon; second?: string }> = [
  { id: 'marlune', label: 'Marlune', icon: 'cloud', second: 'Your docs · slides · sheets · notes' },
  { id: 'documents', label: 'Documents', icon: 'document' },
  { id: 'pictures', label: 'Pictures', icon: 'picture' },
  { id: 'videos', label: 'Videos', icon: 'video' },
  { id: 'downloads', label: 'Downloads', icon: 'download' },
  { id: 'desktop', label: 'Desktop', icon: 'monitor' },
];

/** The standard places whose folder is known, in their fixed order. */
export function standardPlaces(folders: UserFolders | null): Place[] {
  if (!folders) return [];
  return STANDARD.filter((p) => typeof folders[p.id] === 'string' && folders[p.id] !== '').map((p) => ({
    id: p.id,
    label: p.label,
    path: folders[p.id],
    icon: p.icon,
    ...(p.second ? { second: p.second } : {}),
  }));
}

export const customPlaces = (folders: readonly CustomFolder[]): Place[] =>
  folders.map((f) => ({ id: f.id, label: f.label, path: f.path, icon: 'hash' }));

/** The own folders of a stored value; anything that is not a well-formed entry is left out. */
export function storedCustomFolders(value: unknown): CustomFolder[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (f): f is CustomFolder =>
      !!f && typeof f === 'object' && typeof f.id === 'string' && typeof f.label === 'string' && typeof f.path === 'string',
  );
}

/** The switches of a stored value: place id -> true or false. */
export function storedSwitches(value: unknown): Record<string, boolean> {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return {};
  const out: Record<string, boolean> = {};
  for (const [id, on] of Object.entries(value)) if (typeof on === 'boolean') out[id] = on;
  return out;
}

export interface Crumb {
  label: string;
  path: string;
}

/** Whether `folder` lies inside `root` (at a "/" boundary, so /a/bc is not inside /a/b). */
export function isInside(root: string, folder: string): boolean {
  if (!folder.startsWith(root)) return false;
  return root.endsWith('/') || folder.length === root.length || folder[root.length] === '/';
}

/**
 * The crumbs from the place's root down to the current folder. A folder outside
 * the root gets crumbs for its whole path after the root crumb, each naming its
 * real folder.
 */
export function breadcrumbs(root: Place | null, folder: string): Crumb[] {
  if (!root || !root.path) return [];
  const crumbs: Crumb[] = [{ label: root.label, path: root.path }];
  if (!folder || folder === root.path) return crumbs;
  const inside = isInside(root.path, folder);
  const rest = inside ? folder.slice(root.path.length) : folder;
  let at = inside ? root.path : folder.startsWith('/') ? '/' : '';
  for (const piece of rest.split(/\/+/).filter((p) => p !== '')) {
    at = at === '' || at.endsWith('/') ? at + piece : `${at}/${piece}`;
    crumbs.push({ label: piece, path: at });
  }
  return crumbs;
}

/** The folder of a picked file: its path without the last "/" and what follows; the root stays "/". */
export function folderOfFile(path: string): string {
  const cut = path.lastIndexOf('/');
  if (cut < 0 || cut === path.length - 1) return path;
  return cut === 0 ? '/' : path.slice(0, cut);
}

/** An own folder's label: its last non-empty component, or the whole text when it has none. */
export function folderLabel(folder: string): string {
  const parts = folder.split('/').filter((p) => p !== '');
  return parts.length > 0 ? parts[parts.length - 1] : folder;
}

/** "cf-" and up to six base-36 characters. */
export function newFolderId(random: () => number = Math.random): string {
  return 'cf-' + random().toString(36).slice(2, 8);
}

/** The app whose document a listed file is; null for folders and other files. */
export const appOfRow = (kind: unknown): AppSlug | null => appOfKind(kind);

const UNITS = ['B', 'KB', 'MB', 'GB'] as const;

/** Round to one decimal, halves upwards. */
const oneDecimal = (value: number) => (Math.floor(value * 10 + 0.5) / 10).toFixed(1);

export function formatSize(bytes: number | null | undefined): string {
  if (!bytes) return '—';
  let unit = 0;
  while (unit < UNITS.length - 1 && bytes >= 1024 ** (unit + 1)) unit++;
  const value = bytes / 1024 ** unit;
  return unit === 0 ? `${Math.floor(value + 0.5)} B` : `${oneDecimal(value)} ${UNITS[unit]}`;
}

/** A listing's modified time (seconds) as "just now", "5m", "3h", "12d", "4mo" or "2y". */
export function formatAge(seconds: number | null | undefined, nowMs: number = Date.now()): string {
  if (!seconds) return '';
  const a = nowMs / 1000 - seconds;
  const round = (x: number) => Math.floor(x + 0.5);
  if (a < 60) return 'just now';
  if (a < 3600) return `${round(a / 60)}m`;
  if (a < 86_400) return `${round(a / 3600)}h`;
  if (a < 2_592_000) return `${round(a / 86_400)}d`;
  if (a < 31_536_000) return `${round(a / 2_592_000)}mo`;
  return `${round(a / 31_536_000)}y`;
}
