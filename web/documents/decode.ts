// A file's text as a Document, checked once where it comes in. Each kind has its
// reader of the members the program reads; a member a file made elsewhere lacks
// is left out (the editors open with their defaults), one of the wrong type
// refuses the file. Nothing is rewritten, added or dropped: the object is the
// parsed one with its path, so a save writes the file back as it was read.
import type { Document, DocumentKind, UnreadableBody } from './types';

/** A file that is not a Marlune document; callers show their "Couldn't open…" text. */
export class NotADocumentError extends TypeError {
  constructor(what: string) {
    super(`not a Marlune document: ${what}`);
    this.name = 'NotADocumentError';
  }
}

/**
 * A file of the notes folder as it is read, with no `kind` and only the members the
 * notes app writes (id, title, body, updated), each possibly missing.
 */
export interface NotesFolderFile {
  kind?: undefined;
  id?: string;
  title?: string;
  body?: string | UnreadableBody;
  updated?: number;
  cloud?: unknown;
  path: string;
}

/**
 * A JSON object of no kind this program knows (nor a file of the notes folder): the
 * callers open nothing for it, as for any kind they have no editor for.
 */
export interface OtherFile {
  kind?: unknown;
  id?: unknown;
  path: string;
}

export type OpenedFile = Document | NotesFolderFile | OtherFile;

const KINDS: readonly string[] = ['lettra', 'tallix', 'ravelle', 'note'];

/** Whether a file opened is a document of one of the four kinds. */
export const isKnownDocument = (file: OpenedFile): file is Document => typeof file.kind === 'string' && KINDS.includes(file.kind);

/** Whether a file opened is a file of the notes folder (no kind, a .wynote path). */
export const isNotesFolderFile = (file: OpenedFile): file is NotesFolderFile => file.kind === undefined && file.path.endsWith('.wynote');

type Record_ = Record<string, unknown>;
type Check = (value: unknown) => boolean;

const isRecord = (v: unknown): v is Record_ => typeof v === 'object' && v !== null && !Array.isArray(v);
const text: Check = (v) => typeof v === 'string';
const boolean: Check = (v) => typeof v === 'boolean';
// A number the page computed as NaN or infinite is written as null.
const number: Check = (v) => typeof v === 'number' || v === null;
const textOrNull: Check = (v) => typeof v === 'string' || v === null;
const anything: Check = () => true;
const listOf =
  (item: Check): Check =>
  (v) =>
    Array.isArray(v) && v.every(item);
const recordOf =
  (value: Check): Check =>
  (v) =>
    isRecord(v) && Object.values(v).every(value);

/** Checks each named member that `record` has; answers the first that fails. */
function failing(record: Record_, members: Readonly<Record<string, Check>>): string | null {
  for (const name in members) {
    if (Object.prototype.hasOwnProperty.call(record, name) && !members[name](record[name])) return name;
  }
  return null;
}

const shape =
  (members: Readonly<Record<string, Check>>): Check =>
  (v) =>
    isRecord(v) && failing(v, members) === null;

const element = shape({
  id: text,
  type: text,
  x: number,
  y: number,
  w: number,
  h: number,
  text: text,
  size: number,
  weight: number,
  italic: boolean,
  color: text,
  align: text,
  font: text,
  src: text,
  shape: text,
  fill: text,
  stroke: text,
  strokeWidth: number,
});
const slide = shape({ id: text, bg: text, elements: listOf(element), notes: text });
// The story lists' entries are carried as they are, those the panel cannot show too.
const list: Check = (v) => Array.isArray(v);

// Lettra and note bodies: a text, or (a file made elsewhere) anything else, which the
// editor does not show and keeps until an edit.
const BODIES: Readonly<Record<DocumentKind, Check>> = {
  lettra: anything,
  note: anything,
  tallix: shape({
    cols: number,
    rows: number,
    colWidths: listOf(number),
    rowHeights: listOf(number),
    cells: recordOf(text),
    fmts: recordOf(isRecord),
  }),
  ravelle: shape({ theme: text, font: text, slides: listOf(slide) }),
};

const ENVELOPE: Readonly<Record<string, Check>> = {
  id: text,
  preset: textOrNull,
  title: text,
  updated: number,
  cloud: boolean,
};

const notesFolderMembers: Readonly<Record<string, Check>> = { id: text, title: text, updated: number };

/** What is wrong with a parsed file as a document of its kind, or null when nothing is. */
function documentFault(file: Record_): string | null {
  const kind = file.kind as DocumentKind;
  if (typeof file.id !== 'string') return 'it has no id';
  if ((kind === 'tallix' || kind === 'ravelle') && !isRecord(file.body)) return 'its body is not an object';
  const members: Record<string, Check> = { ...ENVELOPE, body: BODIES[kind] };
  if (kind === 'lettra') members.meta = shape({ characters: list, notes: list });
  const wrong = failing(file, members);
  return wrong ? `its ${wrong} is of the wrong type` : null;
}

const isDocument = (file: Record_): file is Record_ & Document => documentFault(file) === null;
const isNotesFolderRecord = (file: Record_): file is Record_ & NotesFolderFile => failing(file, notesFolderMembers) === null;

/**
 * The document a file's text holds, its `path` the path read. A file of the notes folder
 * (no `kind`, a .wynote path) is answered as it is read, and so is an object of a kind
 * this program does not know (the callers open nothing for it). Text that is not JSON rejects
 * with the parser's SyntaxError; anything else refused, with a NotADocumentError.
 */
export function decodeDocument(fileText: string, path: string): OpenedFile {
  const parsed: unknown = JSON.parse(fileText);
  if (!isRecord(parsed)) throw new NotADocumentError('not an object');
  if (!Object.prototype.hasOwnProperty.call(parsed, 'kind') && path.endsWith('.wynote')) {
    if (!isNotesFolderRecord(parsed)) throw new NotADocumentError(`its ${failing(parsed, notesFolderMembers)} is of the wrong type`);
    parsed.path = path;
    return parsed;
  }
  if (typeof parsed.kind !== 'string' || !KINDS.includes(parsed.kind)) return { ...parsed, path };
  if (!isDocument(parsed)) throw new NotADocumentError(documentFault(parsed)!);
  // The path read replaces the one the file names (a file copied elsewhere names its old place).
  parsed.path = path;
  return parsed;
}
