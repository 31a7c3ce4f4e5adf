// The notes folder as data: where it is, what one note file holds, how a
// folder listing becomes the list of notes, and the texts the list shows.
// A note file is whatever is on disk, so every member is checked before use
// and members this app does not know are carried through a save unchanged.
import type { DirectoryEntry } from '../host/native';
import { isRefusedAsTooLarge, MAX_DOCUMENT_CHARS } from '../documents/openLimits';

export const NOTE_EXTENSION = '.wynote';
export const EMPTY_BODY = '<p></p>';

/** One note file as read: any JSON object. */
export type NoteRecord = Record<string, unknown>;

/** One row of the list. Rows are told apart by `path`: two files may carry one `id`. */
export interface NoteEntry {
  id: string;
  path: string;
  title: string;
  updated: number;
  preview: string;
}

/** What the notes app needs of the host. */
export interface NotesHost {
  defaultDocumentsDir(): Promise<string>;
  listDirectory(path: string): Promise<DirectoryEntry[]>;
  readTextFile(path: string): Promise<string>;
  writeTextFile(path: string, contents: string): Promise<unknown>;
}

export const notesFolderOf = (productFolder: string) => `${productFolder}/Notes`;
export const markerFileOf = (folder: string) => `${folder}/.wyrnotes`;
export const noteFileOf = (folder: string, id: string) => `${folder}/${safeFileName(id)}${NOTE_EXTENSION}`;

/** The record parsed from a note file's text, or null when it is not one JSON object. */
export function parseNoteRecord(text: string): NoteRecord | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  return parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as NoteRecord) : null;
}

const nonEmptyText = (value: unknown): value is string => typeof value === 'string' && value !== '';

export const bodyOf = (record: NoteRecord): string => (nonEmptyText(record.body) ? record.body : EMPTY_BODY);

/** The list row for one listed file and its record. */
export function noteEntryOf(row: DirectoryEntry, record: NoteRecord): NoteEntry {
  const name = row.name.endsWith(NOTE_EXTENSION) ? row.name.slice(0, -NOTE_EXTENSION.length) : row.name;
  const modified = typeof row.modified === 'number' ? row.modified * 1000 : 0;
  return {
    id: nonEmptyText(record.id) ? record.id : row.path,
    path: row.path,
    title: nonEmptyText(record.title) ? record.title : name,
    updated: typeof record.updated === 'number' && record.updated !== 0 ? record.updated : modified,
    preview: notePreview(typeof record.body === 'string' ? record.body : ''),
  };
}

export const isNoteRow = (row: DirectoryEntry) => !row.is_dir && typeof row.name === 'string' && row.name.endsWith(NOTE_EXTENSION);

// Reads wait on the host far longer than a note takes to parse, so a few are kept
// in flight; few enough that the other windows' calls on the shared bridge get
// their turn between them.
const READS_IN_FLIGHT = 8;

/** The row of one listed note file, or null when it cannot be read or is not a JSON object. */
async function readNote(host: NotesHost, row: DirectoryEntry): Promise<NoteEntry | null> {
  let text: string | null;
  try {
    text = await host.readTextFile(row.path);
  } catch (err) {
    if (!isRefusedAsTooLarge(err)) return null;
    text = null;
  }
  // A file too large to open keeps its row (named by its file), without reading its text.
  const record = text === null || text.length > MAX_DOCUMENT_CHARS ? {} : parseNoteRecord(text);
  return record ? noteEntryOf(row, record) : null;
}

/**
 * Reads every note file of a listing and answers the rows newest first (stable,
 * so equal times keep the listing's order). Files that cannot be read or are
 * not a JSON object are left out without a word.
 */
export async function readNotes(host: NotesHost, listing: readonly DirectoryEntry[]): Promise<NoteEntry[]> {
  const rows = listing.filter(isNoteRow);
  // Each row's answer goes to its listing place, whatever order the reads end in.
  const read: (NoteEntry | null)[] = new Array<NoteEntry | null>(rows.length).fill(null);
  let next = 0;
  const reader = async () => {
    while (next < rows.length) {
      const at = next++;
      try {
        read[at] = await readNote(host, rows[at]);
      } catch (err) {
        // The load fails as a whole: the other readers start no further reads.
        next = rows.length;
        throw err;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(READS_IN_FLIGHT, rows.length) }, reader));
  const entries = read.filter((entry): entry is NoteEntry => entry !== null);
  return entries.sort((a, b) => b.updated - a.updated);
}

/**
 * The record a save writes: the id as the file had it (none when it had none),
 * the title, the body and the time, then every other member of the file as read.
 */
export function savedRecord(read: NoteRecord, title: string, body: string, updated: number): NoteRecord {
  const out: NoteRecord = {};
  if ('id' in read) out.id = read.id;
  out.title = title;
  out.body = body;
  out.updated = updated;
  for (const [key, value] of Object.entries(read)) {
    if (!(key in out)) out[key] = value;
  }
  return out;
}

export const UNTITLED_ROW = 'Untitled';

// Lower-cased texts per row, made once: rows are replaced, never changed, so a
// row's entry stays right for as long as the row exists.
const lowered = new WeakMap<NoteEntry, { title: string; preview: string }>();

function loweredOf(n: NoteEntry) {
  let texts = lowered.get(n);
  if (!texts) {
    texts = { title: (n.title || UNTITLED_ROW).toLowerCase(), preview: n.preview.toLowerCase() };
    lowered.set(n, texts);
  }
  return texts;
}

/** The rows a search shows, in list order; the text is not trimmed. */
export function searchNotes(list: readonly NoteEntry[], search: string): readonly NoteEntry[] {
  if (search === '') return list;
  const needle = search.toLowerCase();
  return list.filter((n) => {
    const texts = loweredOf(n);
    return texts.title.includes(needle) || texts.preview.includes(needle);
  });
}

const PREVIEW_LENGTH = 140;

// Character references are decoded by the page's own HTML parser in an inert
// document (nothing runs, nothing loads). Every "<" is escaped first, so the
// parser meets no markup at all, only text and references.
function decodeReferences(text: string): string {
  if (!text.includes('&')) return text;
  const inert = new DOMParser().parseFromString(`<!doctype html><body>${text.replace(/</g, '&lt;')}`, 'text/html');
  return inert.body.textContent ?? '';
}

/** A body's first 140 UTF-16 units of text, tags gone and references decoded. */
export function notePreview(body: string): string {
  const text = decodeReferences(body.replace(/<[^>]+>/g, ' '));
  return text.replace(/\s+/g, ' ').trim().slice(0, PREVIEW_LENGTH);
}

/** A text made safe as a file name; "Untitled" when nothing is left. */
export function safeFileName(text: string): string {
  const cleaned = text.replace(/[<>:"/\\|?*]+/g, '').replace(/\s+/g, ' ').trim();
  return cleaned === '' ? 'Untitled' : cleaned;
}

const DAY = 86_400;

/** A note's age as the list shows it; the locale's date from 30 days on. */
export function noteAge(time: number | null | undefined, now: number = Date.now()): string {
  if (!time) return '';
  const s = (now - time) / 1000;
  if (s < 60) return 'just now';
  if (s < 3600) return `${Math.round(s / 60)}m ago`;
  if (s < DAY) return `${Math.round(s / 3600)}h ago`;
  if (s < 30 * DAY) return `${Math.round(s / DAY)}d ago`;
  return localeDate().format(time);
}

// Making a formatter is far dearer than using one; a long list draws many dates.
let dateFormat: Intl.DateTimeFormat | null = null;
const localeDate = () => (dateFormat ??= new Intl.DateTimeFormat());
