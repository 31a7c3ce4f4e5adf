// Filtering and pruning of the recents list as the office home and the app homes show it.
import { DocumentTooLargeError } from '../documents/openLimits';
import type { RecentEntry } from '../documents/types';

/** The root's alert for a file that is there but cannot be opened. */
const OPEN_FAILED = "Couldn't open that file as a Marlune document.";

/** Recents as read from the store may hold anything; a missing or odd title counts as "". */
function titleOf(entry: { title?: unknown }): string {
  return typeof entry.title === 'string' ? entry.title : '';
}

/** The title as shown: "Untitled" stands in for an empty one. */
export function shownTitle(entry: { title?: unknown }): string {
  return titleOf(entry) || 'Untitled';
}

/** Whether the title holds the query, ignoring letter case; the query is used as typed. */
export function titleMatches(entry: { title?: unknown }, query: string): boolean {
  return titleOf(entry).toLowerCase().includes(query.toLowerCase());
}

export const OFFICE_RECENTS_LIMIT = 8;
export const APP_RECENTS_LIMIT = 12;

/** The office home's list: every kind, filtered by title, newest first, at most eight. */
export function officeRecents(recents: readonly RecentEntry[], query: string): RecentEntry[] {
  return recents.filter((e) => titleMatches(e, query)).slice(0, OFFICE_RECENTS_LIMIT);
}

/** An app home's cards: only the app's document kind, filtered by title, at most twelve. */
export function appRecents(recents: readonly RecentEntry[], kind: string, query: string): RecentEntry[] {
  return recents
    .filter((e) => e.kind === kind && titleMatches(e, query))
    .slice(0, APP_RECENTS_LIMIT);
}

export const MISSING_FILE_ALERT = "Couldn't open this file — it may have been moved or deleted.";

export interface ReopenDeps<T> {
  /** Reads and parses the file; rejects when it is not a suite document. */
  check: (path: string) => Promise<T>;
  /** Opens what `check` read, so that the file is read and parsed once. */
  open: (checked: T) => void;
  alert: (message: string) => void;
  remove: (id: string) => Promise<void>;
  reload: () => Promise<void>;
}

/**
 * Reopens a recent from an app home. The file is checked first so that a card
 * whose file has gone shows its own alert and leaves the list, instead of the
 * root's generic one while the dead entry stays.
 */
export async function reopenRecent<T>(entry: RecentEntry, deps: ReopenDeps<T>): Promise<'opened' | 'removed' | 'refused'> {
  let checked: T;
  try {
    checked = await deps.check(entry.path);
  } catch (err) {
    // A file refused for its size is still there: its entry stays.
    if (err instanceof DocumentTooLargeError) {
      deps.alert(`${OPEN_FAILED} ${err.message}`);
      return 'refused';
    }
    deps.alert(MISSING_FILE_ALERT);
    try {
      await deps.remove(entry.id);
    } catch {
      // The store could not be loaded; the reload below shows what is really stored.
    }
    try {
      await deps.reload();
    } catch {
      // A failed read leaves the cards as they were.
    }
    return 'removed';
  }
  deps.open(checked);
  return 'opened';
}
