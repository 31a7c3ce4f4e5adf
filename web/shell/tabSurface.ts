// What one tab shows, how the tab strip names it, and which surface a window
// opens with.
import { DocumentKinds } from '../documents/model';
import type { Document } from '../documents/types';
import { AppCatalogue, isAppSlug, type AppSlug } from '../catalogue/catalogue';
import { windowLabel } from '../host/bridge';

export type EditorKind = 'lettra' | 'tallix' | 'ravelle' | 'note';

export type Surface =
  | { kind: 'office-home' }
  | { kind: 'app-home'; app: AppSlug }
  | { kind: EditorKind; doc: Document };

export type DocumentSurface = Extract<Surface, { doc: Document }>;

export interface Tab {
  id: string;
  surface: Surface;
}

const EDITOR_KINDS: readonly string[] = ['lettra', 'tallix', 'ravelle', 'note'];

export function isEditorKind(kind: unknown): kind is EditorKind {
  return typeof kind === 'string' && EDITOR_KINDS.includes(kind);
}

export function isDocumentSurface(surface: Surface): surface is DocumentSurface {
  return isEditorKind(surface.kind);
}

export const officeHome = (): Surface => ({ kind: 'office-home' });
export const appHome = (app: AppSlug): Surface => ({ kind: 'app-home', app });

/** The document surface for a document, or null when its kind has no editor. */
export function documentSurface(doc: Document): Surface | null {
  const kind: unknown = (doc as { kind?: unknown }).kind;
  return isEditorKind(kind) ? { kind, doc } : null;
}

/**
 * The tab's title. A document's title is read from the very object its editor
 * writes into, so the strip follows renames on its next draw.
 */
export function tabTitle(surface: Surface): string {
  switch (surface.kind) {
    case 'office-home':
      return 'Home';
    case 'app-home':
      return AppCatalogue[surface.app].name;
    default: {
      const title: unknown = surface.doc.title;
      return typeof title === 'string' && title !== '' ? title : DocumentKinds[surface.kind].emptyTitle;
    }
  }
}

/** "home" for the office home, else the slug whose mark and accent the tab wears. */
export function tabAppKey(surface: Surface): 'home' | AppSlug {
  switch (surface.kind) {
    case 'office-home':
      return 'home';
    case 'app-home':
      return surface.app;
    case 'note':
      return 'jotta';
    default:
      return surface.kind;
  }
}

/** The home an editor's Back returns to. */
export function homeOfEditor(kind: EditorKind): AppSlug {
  switch (kind) {
    case 'ravelle':
      return 'ravelle';
    case 'tallix':
      return 'tallix';
    case 'note':
      return 'jotta';
    default:
      return 'lettra';
  }
}

export interface FirstSurfaceSources {
  /** The page global `__WYR_APP__`; nothing in the program sets it. */
  appGlobal(): unknown;
  /** The address fragment, with or without its "#". */
  hash(): string;
  /** The window's label as the host reports it. */
  label(): string;
}

function attempt<T>(read: () => T): T | undefined {
  try {
    return read();
  } catch {
    return undefined;
  }
}

/** The window's first surface: the page global, then the fragment, then the label, else the office home. */
export function initialSurface(sources: FirstSurfaceSources): Surface {
  const fromGlobal = attempt(sources.appGlobal);
  if (isAppSlug(fromGlobal)) return appHome(fromGlobal);

  const fromHash = attempt(() => sources.hash().replace(/^#/, '').toLowerCase());
  if (isAppSlug(fromHash)) return appHome(fromHash);

  const label = attempt(sources.label);
  if (typeof label === 'string' && label.startsWith('wyr-')) {
    const slug = label.slice(4);
    if (isAppSlug(slug)) return appHome(slug);
  }
  return officeHome();
}

declare global {
  interface Window {
    __WYR_APP__?: unknown;
  }
}

export const pageSources: FirstSurfaceSources = {
  appGlobal: () => window.__WYR_APP__,
  hash: () => window.location.hash,
  label: () => windowLabel(),
};

/** True in the launcher window; false when the label cannot be read. */
export function isMainWindow(label: () => string = windowLabel): boolean {
  return attempt(label) === 'main';
}
