// The page's handle on the shared settings store ("settings.json"), and the one
// table of the keys the program keeps there. The host owns the in-memory copy
// and the delayed write; a page only asks it.
import { invoke } from '../host/bridge';
import type { RecentEntry } from './types';

/** The colour theme a window shows. */
export type Theme = 'light' | 'dark';

export interface StoredAccount {
  id: string;
  email: string;
  name: string;
  /** Whole seconds since the Unix epoch. */
  linkedAt: number;
}

export interface HollinCustomFolder {
  id: string;
  label: string;
  path: string;
}

/** The value each settings key holds. */
export interface SettingsValues {
  theme: Theme;
  onboarded: boolean;
  account: StoredAccount;
  recents: RecentEntry[];
  hollin_custom_folders: HollinCustomFolder[];
  hollin_sync_roots: Record<string, boolean>;
}

export type SettingsKey = keyof SettingsValues;

interface KeyRule<T> {
  /** The subsystem that writes the key. */
  owner: 'shell' | 'documents' | 'account' | 'hollin';
  /** What a reader uses when the key is absent, null or unusable. */
  absent: () => T | null;
}

/** Every key the program writes; no other key is ever stored. */
export const settingsKeys: { [K in SettingsKey]: KeyRule<SettingsValues[K]> } = {
  theme: { owner: 'shell', absent: () => 'light' },
  onboarded: { owner: 'shell', absent: () => false },
  account: { owner: 'account', absent: () => null },
  recents: { owner: 'documents', absent: () => [] },
  hollin_custom_folders: { owner: 'hollin', absent: () => [] },
  hollin_sync_roots: { owner: 'hollin', absent: () => ({}) },
};

export interface SettingsStore {
  /** The stored value, or undefined when the key is absent (a stored null stays null). */
  get(key: SettingsKey): Promise<unknown>;
  /** Stores any JSON value under the key. */
  set<K extends SettingsKey>(key: K, value: SettingsValues[K]): Promise<void>;
  /** Removes the key; answers whether it was there. */
  delete(key: SettingsKey): Promise<boolean>;
}

interface GetAnswer {
  present: boolean;
  value?: unknown;
}

class HostSettingsStore implements SettingsStore {
  async get(key: SettingsKey): Promise<unknown> {
    const answer = await invoke<GetAnswer>('plugin:store|get', { key });
    return answer && answer.present ? answer.value : undefined;
  }

  async set<K extends SettingsKey>(key: K, value: SettingsValues[K]): Promise<void> {
    await invoke('plugin:store|set', { key, value });
  }

  async delete(key: SettingsKey): Promise<boolean> {
    return (await invoke<boolean>('plugin:store|delete', { key })) === true;
  }
}

let pageStore: SettingsStore | null = null;

/** The page's one store handle; the first call has the host load "settings.json". */
export async function getSettingsStore(): Promise<SettingsStore> {
  if (pageStore) return pageStore;
  await invoke('plugin:store|load', {});
  pageStore = new HostSettingsStore();
  return pageStore;
}

/** Forgets the page's handle; tests only. */
export function resetSettingsStoreForTests(): void {
  pageStore = null;
}
