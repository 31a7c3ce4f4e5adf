// Shared launcher types: the app slugs (from the catalogue) and the theme words the surfaces pass up.
export type { AppSlug } from '../catalogue/catalogue';
export type Theme = 'light' | 'dark';
export type Look = Theme | 'system';
