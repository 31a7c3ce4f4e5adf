// The novel's two story lists, kept in the document's `meta` record. A list is
// changed by building the next one; members of the record that the panel does
// not know, and list entries it cannot show, are carried over unchanged.
import type { LettraMeta, SidePanelItem } from '../documents/types';

export type StoryListKey = 'characters' | 'notes';

/** "n" and at most seven base-36 digits of a random fraction. */
export function newPanelItemId(): string {
  return 'n' + Math.random().toString(36).slice(2, 9);
}

/** The list under `key` as stored: anything that is not a list reads as none. */
export function storedList(meta: LettraMeta, key: StoryListKey): readonly unknown[] {
  const list = (meta as Record<string, unknown>)[key];
  return Array.isArray(list) ? list : [];
}

export interface ShownItem {
  /** Index in the stored list. */
  index: number;
  item: SidePanelItem;
}

/** The entries of a stored list that are items, with their index. */
export function shownItems(list: readonly unknown[]): ShownItem[] {
  const shown: ShownItem[] = [];
  list.forEach((entry, index) => {
    if (!entry || typeof entry !== 'object' || Array.isArray(entry)) return;
    const raw = entry as Record<string, unknown>;
    shown.push({
      index,
      item: {
        ...(raw as object),
        id: typeof raw.id === 'string' ? raw.id : '',
        name: typeof raw.name === 'string' ? raw.name : '',
        text: typeof raw.text === 'string' ? raw.text : '',
      } as SidePanelItem,
    });
  });
  return shown;
}

/** The list with a new item named `typed`, trimmed; null when that leaves nothing. */
export function withAdded(list: readonly unknown[], typed: string, id = newPanelItemId()): unknown[] | null {
  const name = typed.trim();
  if (!name) return null;
  return [...list, { id, name, text: '' }];
}

export function withRemoved(list: readonly unknown[], index: number): unknown[] {
  return list.filter((_, i) => i !== index);
}

export function withText(list: readonly unknown[], index: number, text: string): unknown[] {
  return list.map((entry, i) => (i === index ? { ...(entry as object), text } : entry));
}

/** The record with `key` set to `list`, every other member as it was. */
export function withList(meta: LettraMeta, key: StoryListKey, list: readonly unknown[]): LettraMeta {
  return { ...meta, [key]: list } as LettraMeta;
}
