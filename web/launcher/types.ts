// Shared launcher types: the five app slugs and the theme words the surfaces pass up.
export type AppSlug = 'lettra' | 'ravelle' | 'tallix' | 'jotta' | 'hollin';
export type Theme = 'light' | 'dark';
export type Look = Theme | 'system';
