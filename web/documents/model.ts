// The four document kinds, ages, the recents list, the two moves between memory
// and disk, and the notice an editor gives when it wrote into a document.
import { readTextFile, writeTextFile } from '../host/native';
import { getSettingsStore } from './settings';
import { newDocumentId, reserveDeckIds } from './ids';
import { checkDeckBody, checkHtmlBody, checkSheetBody, readDocumentText } from './openLimits';
import { decodeDocument, isKnownDocument, isNotesFolderFile, type OpenedFile, type OtherFile } from './decode';
import type { Document, DocumentKind, LettraMeta, RecentEntry } from './types';

export interface DocumentKindInfo {
  extension: string;
  noun: string;
  emptyTitle: string;
}

export const DocumentKinds: Readonly<Record<DocumentKind, DocumentKindInfo>> = {
  lettra: { extension: 'wydoc', noun: 'Document', emptyTitle: 'Untitled document' },
  ravelle: { extension: 'wypres', noun: 'Presentation', emptyTitle: 'Untitled presentation' },
  tallix: { extension: 'wysheet', noun: 'Spreadsheet', emptyTitle: 'Untitled spreadsheet' },
  note: { extension: 'wynote', noun: 'Note', emptyTitle: 'Untitled note' },
};

export function isDocumentKind(value: unknown): value is DocumentKind {
  return typeof value === 'string' && Object.prototype.hasOwnProperty.call(DocumentKinds, value);
}

export const MAX_RECENTS = 60;

/** The age of a time (ms since the epoch) as "just now", "5m ago", "3h ago" or "12d ago". */
export function relativeTime(time: number, now: number = Date.now()): string {
  const s = (now - time) / 1000;
  if (!(s >= 60)) return 'just now';
  if (s < 3600) return `${Math.floor(s / 60)}m ago`;
  if (s < 86400) return `${Math.floor(s / 3600)}h ago`;
  return `${Math.floor(s / 86400)}d ago`;
}

// The title is not checked: the lists show an odd one as "Untitled", and an
// entry dropped here would be written away for good by the next save.
function isRecentEntry(value: unknown): value is RecentEntry {
  if (!value || typeof value !== 'object') return false;
  const entry = value as Record<string, unknown>;
  return typeof entry.id === 'string' && typeof entry.kind === 'string' && typeof entry.path === 'string';
}

/** The stored recents, newest first; an absent or unusable value reads as an empty list. */
export async function loadRecents(): Promise<RecentEntry[]> {
  const store = await getSettingsStore();
  const stored = await store.get('recents');
  if (!Array.isArray(stored)) return [];
  return stored.filter(isRecentEntry);
}

// Read-then-write of the list is queued per page so that two saves from tabs
// of one window cannot drop each other's entry.
let recentsQueue: Promise<unknown> = Promise.resolve();

function queued<T>(step: () => Promise<T>): Promise<T> {
  const run = recentsQueue.then(step, step);
  recentsQueue = run.catch(() => undefined);
  return run;
}

/** The list with `entry` at its head, entries sharing its path or id dropped, 60 kept. */
export function withRecent(list: readonly RecentEntry[], entry: RecentEntry): RecentEntry[] {
  const rest = list.filter((e) => e.path !== entry.path && e.id !== entry.id);
  return [entry, ...rest].slice(0, MAX_RECENTS);
}

export function addRecent(entry: RecentEntry): Promise<void> {
  return queued(async () => {
    const list = await loadRecents();
    const store = await getSettingsStore();
    await store.set('recents', withRecent(list, entry));
  });
}

export function removeRecent(id: string): Promise<void> {
  return queued(async () => {
    const list = await loadRecents();
    const store = await getSettingsStore();
    await store.set('recents', list.filter((e) => e.id !== id));
  });
}

// A file too large to show is refused here, before an editor builds anything from it.
function checkOpenedBody(file: OpenedFile): void {
  if (isNotesFolderFile(file)) checkHtmlBody(file.body);
  else if (!isKnownDocument(file)) return;
  else if (file.kind === 'tallix') checkSheetBody(file.body);
  else if (file.kind === 'ravelle') checkDeckBody(file.body);
  else checkHtmlBody(file.body);
}

/**
 * Reads and decodes a document file (decode.ts); its `path` becomes the path read. A file
 * too large to show is refused (a `DocumentTooLargeError` names the bound), one whose
 * members are not what its kind holds with a `NotADocumentError`. A deck's ids are
 * reserved so new ones never repeat them.
 */
export async function openDocumentFile(path: string): Promise<OpenedFile> {
  const text = await readDocumentText(readTextFile, path);
  const file = decodeDocument(text, path);
  checkOpenedBody(file);
  if (isKnownDocument(file) && file.kind === 'ravelle') reserveDeckIds(file.body);
  return file;
}

/**
 * A file of the notes folder carries no kind; opened on its own it is a note
 * document. Any other file is answered as it is (`isKnownDocument` tells the
 * documents of the four kinds, which the callers open).
 */
export function asOpenedDocument(file: OpenedFile): Document | OtherFile {
  if (!isNotesFolderFile(file)) return file;
  const id = file.id || newDocumentId();
  return { ...file, id, kind: 'note', preset: null, cloud: file.cloud === true };
}

/** What a save changes of a document. */
export interface DocumentChanges<D extends Document> {
  title?: string;
  body?: D['body'];
  meta?: LettraMeta;
  updated?: number;
  path?: string | null;
  cloud?: boolean;
}

/**
 * The next state of `doc`: `changes` over it, its members in their places and new ones
 * after them, as the file has them. `doc` itself stays as it is: others may hold it.
 */
export function nextDocument<D extends Document>(doc: D, changes: DocumentChanges<D>): D {
  return { ...doc, ...changes };
}

type DocumentListener = (next: Document, previous: Document) => void;
const documentListeners = new Set<DocumentListener>();

/**
 * Tells the page that an editor made the next state of a document (at a save), so that
 * the tab holding `previous` takes `next` and what shows it, such as the tab strip, follows.
 */
export function documentChanged(next: Document, previous: Document): void {
  for (const listener of [...documentListeners]) {
    try {
      listener(next, previous);
    } catch (err) {
      console.error(err);
    }
  }
}

/** Calls `listener` after each `documentChanged`; answers the function that stops it. */
export function onDocumentChanged(listener: DocumentListener): () => void {
  documentListeners.add(listener);
  return () => documentListeners.delete(listener);
}

/** The whole document as one line of JSON, as it is stored. */
export function serializeDocument(doc: Document): string {
  return JSON.stringify(doc);
}

/** Writes the document to its path and moves it to the head of the recents. */
export async function saveDocument(doc: Document): Promise<void> {
  if (!doc.path) throw new Error('document has no path');
  await writeTextFile(doc.path, serializeDocument(doc));
  await addSavedToRecents(doc);
}

/**
 * Puts a document just written to its path at the top of the recent files. A save
 * always gives the title and the time; a file from elsewhere may lack `cloud`.
 */
export async function addSavedToRecents(doc: Document): Promise<void> {
  if (!doc.path) return;
  await addRecent({
    id: doc.id,
    kind: doc.kind,
    title: doc.title ?? '',
    updated: doc.updated ?? 0,
    path: doc.path,
    cloud: doc.cloud ?? false,
  });
}
