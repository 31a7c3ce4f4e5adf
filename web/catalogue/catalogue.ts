// The suite's five apps: names, taglines and accents in one table. Every
// surface that shows an app (tabs, launcher, palette, homes, onboarding, file
// browser) reads from here, so a rename or a colour change happens once.

import type { AppSlug } from '../documents/apps';

export type { AppSlug };

export interface AppInfo {
  key: AppSlug;
  name: string;
  tagline: string;
  accent: string;
}

export const AppCatalogue: Readonly<Record<AppSlug, AppInfo>> = Object.freeze({
  lettra: { key: 'lettra', name: 'Lettra', tagline: 'Documents, letters, reports', accent: '#ff3217' },
  ravelle: { key: 'ravelle', name: 'Ravelle', tagline: 'Presentations and pitches', accent: '#16161a' },
  tallix: { key: 'tallix', name: 'Tallix', tagline: 'Spreadsheets and calculations', accent: '#0e1116' },
  jotta: { key: 'jotta', name: 'Jotta', tagline: 'Quick notes and ideas', accent: '#d2a106' },
  hollin: { key: 'hollin', name: 'Hollin', tagline: 'Your files in the cloud', accent: '#0071e3' },
});

/** The slugs in catalogue order. */
export const APP_SLUGS: readonly AppSlug[] = ['lettra', 'ravelle', 'tallix', 'jotta', 'hollin'];

/**
 * True only for the five slugs themselves. A plain `key in AppCatalogue` would
 * also accept names the object inherits, such as "constructor".
 */
export function isAppSlug(value: unknown): value is AppSlug {
  return typeof value === 'string' && (APP_SLUGS as readonly string[]).includes(value);
}

/** The catalogue entry of a slug, or undefined for anything else. */
export function appInfo(value: unknown): AppInfo | undefined {
  return isAppSlug(value) ? AppCatalogue[value] : undefined;
}

export type AppDocumentKind = 'lettra' | 'ravelle' | 'tallix' | 'note';

/** The document kind an app opens and creates; Hollin has none. */
export function kindOfApp(app: AppSlug): AppDocumentKind | null {
  switch (app) {
    case 'jotta':
      return 'note';
    case 'hollin':
      return null;
    default:
      return app;
  }
}

/** The app that opens a document kind: `note` belongs to Jotta; unknown kinds to none. */
export function appOfKind(kind: unknown): AppSlug | null {
  switch (kind) {
    case 'lettra':
    case 'ravelle':
    case 'tallix':
      return kind;
    case 'note':
      return 'jotta';
    default:
      return null;
  }
}
