/** The suite's five apps, by the slug that names each in window labels, tabs, recents and actions. */
export type AppSlug = 'lettra' | 'ravelle' | 'tallix' | 'jotta' | 'hollin';
