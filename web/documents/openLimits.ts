// Bounds on what a page agrees to open. Every window shares one web process, so a
// file whose text or content is too large to show would stall them all; such a
// file is refused before anything is built from it, and left as it is on disk.
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from './sheet/sheetLimits';

/**
 * A document file's text, in characters (images, as data URLs, included): ten 10 MB photos
 * (140 M characters as data URLs) and a 20 MB text fit.
 */
export const MAX_DOCUMENT_CHARS = 192 * 1024 * 1024;
/** One run of text between two tags of a document or note body (a paragraph without marks). */
export const MAX_TEXT_RUN_CHARS = 1_000_000;
/** One cell's text. */
export const MAX_CELL_CHARS = 1_000_000;
/**
 * A sheet's filled cells: a full 1,000,000 x 10 sheet. The grid's own size costs only a list
 * per row and per column, which its cut to MAX_SHEET_ROWS x MAX_SHEET_COLS already bounds.
 */
export const MAX_SHEET_CELLS = 10_000_000;
/** The elements of all the slides of a deck: 300 slides of 20. */
export const MAX_DECK_ELEMENTS = 6_000;

const grouped = (n: number) => n.toLocaleString('en-US');

export const TooLargeText = {
  file: `The file is larger than ${MAX_DOCUMENT_CHARS / (1024 * 1024)} MB.`,
  textRun: `It holds a paragraph longer than ${grouped(MAX_TEXT_RUN_CHARS)} characters.`,
  cell: `It holds a cell longer than ${grouped(MAX_CELL_CHARS)} characters.`,
  sheet: `It holds more than ${grouped(MAX_SHEET_CELLS)} filled cells.`,
  deck: `Its slides hold more than ${grouped(MAX_DECK_ELEMENTS)} elements.`,
} as const;

// What an editor tells its user when an edit would make a file it could not open again;
// the edit is not made.
export const TooLargeEdit = {
  picture: `That picture would make the file larger than ${MAX_DOCUMENT_CHARS / (1024 * 1024)} MB, the largest Marlune opens again. It was not inserted.`,
  rows: `The sheet already has ${grouped(MAX_SHEET_ROWS)} rows, the most a sheet can have.`,
  cols: `The sheet already has ${grouped(MAX_SHEET_COLS)} columns (A to ZZZ), the most a sheet can have.`,
  cell: `A cell holds at most ${grouped(MAX_CELL_CHARS)} characters; the cell was left as it was.`,
  cells: `The sheet already holds ${grouped(MAX_SHEET_CELLS)} filled cells, the most a sheet can hold and open again.`,
  elements: `The slides already hold ${grouped(MAX_DECK_ELEMENTS)} elements, the most a deck can hold and open again.`,
} as const;

/** Whether a document file of about `chars` characters still opens with `added` more. */
export const fitsInDocument = (chars: number, added: number): boolean => chars + added <= MAX_DOCUMENT_CHARS;

/** A file refused for its size; `message` names the bound it passes. */
export class DocumentTooLargeError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'DocumentTooLargeError';
  }
}

/** The alert `generic` (a caller's own open failure), with the reason when the file was too large. */
export function openFailureText(generic: string, err: unknown): string {
  return err instanceof DocumentTooLargeError ? `${generic} ${err.message}` : generic;
}

/** Refuses a file text too long to open, before it is parsed. */
export function checkDocumentText(text: string): void {
  if (text.length > MAX_DOCUMENT_CHARS) throw new DocumentTooLargeError(TooLargeText.file);
}

/** The host's refusal of a file far too large to open, which never reaches the page as text. */
export const isRefusedAsTooLarge = (err: unknown): boolean =>
  typeof err === 'string' && err.startsWith('file too large to open as text:');

/** A document file's text through `read`; one too long to open is refused (`DocumentTooLargeError`). */
export async function readDocumentText(read: (path: string) => Promise<string>, path: string): Promise<string> {
  let text: string;
  try {
    text = await read(path);
  } catch (err) {
    if (isRefusedAsTooLarge(err)) throw new DocumentTooLargeError(TooLargeText.file);
    throw err;
  }
  checkDocumentText(text);
  return text;
}

/** The longest run of characters between a '>' and the next '<' (or the ends). */
function longestTextRun(html: string): number {
  let longest = 0;
  let start = 0;
  for (;;) {
    const lt = html.indexOf('<', start);
    const end = lt < 0 ? html.length : lt;
    if (end - start > longest) longest = end - start;
    if (lt < 0) return longest;
    const gt = html.indexOf('>', lt);
    if (gt < 0) return longest;
    start = gt + 1;
  }
}

/** Refuses a document or note body with a paragraph too long to lay out. */
export function checkHtmlBody(body: unknown): void {
  if (typeof body === 'string' && longestTextRun(body) > MAX_TEXT_RUN_CHARS) throw new DocumentTooLargeError(TooLargeText.textRun);
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** Refuses a sheet body with too many filled cells or a cell too long, before any per-row list is built. */
export function checkSheetBody(body: unknown): void {
  if (!isRecord(body) || !isRecord(body.cells)) return;
  // Object.values walks a million cells in a fraction of what a for…in loop takes.
  const texts = Object.values(body.cells);
  if (texts.length > MAX_SHEET_CELLS) throw new DocumentTooLargeError(TooLargeText.sheet);
  for (const text of texts) {
    if (typeof text === 'string' && text.length > MAX_CELL_CHARS) throw new DocumentTooLargeError(TooLargeText.cell);
  }
}

/** The elements of all the slides of a deck body. */
export function deckElementCount(body: unknown, stopAbove = Infinity): number {
  if (!isRecord(body) || !Array.isArray(body.slides)) return 0;
  let count = 0;
  for (const slide of body.slides) {
    if (isRecord(slide) && Array.isArray(slide.elements)) count += slide.elements.length;
    if (count > stopAbove) break;
  }
  return count;
}

/** Refuses a deck with more elements than its editor can show while answering. */
export function checkDeckBody(body: unknown): void {
  if (deckElementCount(body, MAX_DECK_ELEMENTS) > MAX_DECK_ELEMENTS) throw new DocumentTooLargeError(TooLargeText.deck);
}
