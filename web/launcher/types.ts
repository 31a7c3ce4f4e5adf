// Shared launcher types: the app slugs (from the catalogue) and the theme words the surfaces pass up.
import type { Theme } from '../documents/settings';

export type { AppSlug } from '../catalogue/catalogue';
export type { Theme };
export type Look = Theme | 'system';
