// The colour theme of one window: the `dark` class on the root element, its
// mirror in local storage (read by the pre-paint script of index.html), and the
// settings key that the next page load starts from.
import type { Theme } from '../documents/settings';

export type { Theme };

/** Local-storage key shared by every window of the program's origin. */
export const THEME_STORAGE_KEY = 'wyr-theme';

export function otherTheme(theme: Theme): Theme {
  return theme === 'dark' ? 'light' : 'dark';
}

/** A stored value as a theme: only "dark" is dark; missing, empty or anything else is light. */
export function themeFromStored(value: unknown): Theme {
  return value === 'dark' ? 'dark' : 'light';
}

/** Switches the page's palette and mirrors the choice for the next pre-paint. */
export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  root.classList.toggle('dark', theme === 'dark');
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, theme);
  } catch {
    // Storage may be unavailable; the class alone still repaints this page.
  }
}
