// What a page reads before it shows its tabs: the stored theme, and in the
// launcher window whether the onboarding was completed.
import { getSettingsStore } from '../documents/settings';
import { applyTheme, themeFromStored, type Theme } from './theme';

export interface StartSettings {
  /** The stored theme, already applied; absent when it could not be read. */
  theme?: Theme;
  showOnboarding: boolean;
}

/** Never rejects: an unreadable store means no onboarding and the pre-painted theme. */
export async function readStartSettings(isMain: boolean): Promise<StartSettings> {
  let store;
  try {
    store = await getSettingsStore();
  } catch {
    return { showOnboarding: false };
  }
  let theme: Theme;
  try {
    theme = themeFromStored(await store.get('theme'));
  } catch {
    return { showOnboarding: false };
  }
  applyTheme(theme);
  if (!isMain) return { theme, showOnboarding: false };
  try {
    return { theme, showOnboarding: (await store.get('onboarded')) !== true };
  } catch {
    return { theme, showOnboarding: false };
  }
}

/** Stores the theme for the next page load; a failing store is not the user's concern. */
export async function storeTheme(theme: Theme): Promise<void> {
  try {
    await (await getSettingsStore()).set('theme', theme);
  } catch {
    // The page already shows the theme; only the next start would miss it.
  }
}

/** Marks the onboarding as done; the caller hides it whatever the outcome. */
export async function storeOnboarded(): Promise<void> {
  try {
    await (await getSettingsStore()).set('onboarded', true);
  } catch {
    // Shown again at the next start, which is the honest outcome of a failed write.
  }
}
