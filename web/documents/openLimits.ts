// Bounds on what a page agrees to open. Every window shares one web process, so a
// file whose text or content is too large to show would stall them all; such a
// file is refused before anything is built from it, and left as it is on disk.
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from './sheet/sheetLimits';

/** A document file's text, in characters (images, as data URLs, included). */
export const MAX_DOCUMENT_CHARS = 32 * 1024 * 1024;
/** One run of text between two tags of a document or note body (a paragraph without marks). */
export const MAX_TEXT_RUN_CHARS = 1_000_000;
/** One cell's text. */
export const MAX_CELL_CHARS = 1_000_000;
/** A sheet's grid, rows times columns (after the cut above). */
export const MAX_SHEET_CELLS = 10_000_000;
/** The elements of all the slides of a deck. */
export const MAX_DECK_ELEMENTS = 5_000;

const grouped = (n: number) => n.toLocaleString('en-US');

export const TooLargeText = {
  file: `The file is larger than ${MAX_DOCUMENT_CHARS / (1024 * 1024)} MB.`,
  textRun: `It holds a paragraph longer than ${grouped(MAX_TEXT_RUN_CHARS)} characters.`,
  cell: `It holds a cell longer than ${grouped(MAX_CELL_CHARS)} characters.`,
  sheet: `Its grid has more than ${grouped(MAX_SHEET_CELLS)} cells.`,
  deck: `Its slides hold more than ${grouped(MAX_DECK_ELEMENTS)} elements.`,
} as const;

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

// The counts as the sheet's reader takes them, before its cut.
const claimed = (value: unknown, sizes: unknown): number =>
  typeof value === 'number' && Number.isInteger(value) && value >= 1 ? value : Array.isArray(sizes) ? sizes.length : 0;

/** Refuses a sheet body whose grid or cells are too large, before any per-row list is built. */
export function checkSheetBody(body: unknown): void {
  if (!isRecord(body)) return;
  const cols = Math.min(claimed(body.cols, body.colWidths), MAX_SHEET_COLS);
  const rows = Math.min(claimed(body.rows, body.rowHeights), MAX_SHEET_ROWS);
  if (cols * rows > MAX_SHEET_CELLS) throw new DocumentTooLargeError(TooLargeText.sheet);
  if (isRecord(body.cells)) {
    // Object.values walks a million cells in a fraction of what a for…in loop takes.
    for (const text of Object.values(body.cells)) {
      if (typeof text === 'string' && text.length > MAX_CELL_CHARS) throw new DocumentTooLargeError(TooLargeText.cell);
    }
  }
}

/** Refuses a deck with more elements than its editor can show while answering. */
export function checkDeckBody(body: unknown): void {
  if (!isRecord(body) || !Array.isArray(body.slides)) return;
  let count = 0;
  for (const slide of body.slides) {
    if (isRecord(slide) && Array.isArray(slide.elements)) count += slide.elements.length;
    if (count > MAX_DECK_ELEMENTS) throw new DocumentTooLargeError(TooLargeText.deck);
  }
}
