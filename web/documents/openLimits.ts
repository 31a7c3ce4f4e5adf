// Bounds on what a page agrees to open. Every window shares one web process, so a
// file whose text or content is too large to show would stall them all; such a
// file is refused before anything is built from it, and left as it is on disk.
import { isAsciiLetter, isHtmlSpace, readTag } from './htmlTags';
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from './sheet/sheetLimits';

/**
 * A document file's text, in characters (images, as data URLs, included): ten 10 MB photos
 * (140 M characters as data URLs) and a 20 MB text fit.
 */
export const MAX_DOCUMENT_CHARS = 192 * 1024 * 1024;
/** One paragraph of a document or note body, as the editor lays it out: its text, marks or not, and its line breaks. */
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

// ---- The longest paragraph ---------------------------------------------------
//
// Read as the HTML parser and then the editor read a body, without building either: a
// paragraph ends only where both surely end it, so a paragraph is never measured short.
// Runs of white space count once (the editor folds them) except in code blocks; a line break
// or a picture counts as one. What the scan does not follow counts as one paragraph to the end
// of the body.

// Start tags that always make their element in the parser and a block in the editor.
const BLOCK_STARTS = new Set([
  'address', 'article', 'aside', 'blockquote', 'dd', 'div', 'dl', 'fieldset', 'figcaption', 'figure', 'footer',
  'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'header', 'hgroup', 'hr', 'li', 'ol', 'p', 'pre', 'section', 'ul',
]);
// Elements the editor reads inline, whatever they hold (once a paragraph holds anything else, the
// editor may go on with its text past the paragraph's end).
const INLINE = new Set([
  'a', 'abbr', 'b', 'bdi', 'bdo', 'br', 'cite', 'code', 'data', 'del', 'dfn', 'em', 'font', 'i', 'ins', 'kbd', 'mark', 'q', 's',
  'samp', 'small', 'span', 'strike', 'strong', 'sub', 'sup', 'time', 'u', 'var', 'wbr',
]);
// Elements whose content the tokenizer reads as text up to their own end tag; RCDATA decodes references.
const RAW_TEXT = new Set(['style', 'xmp', 'iframe', 'noembed', 'noframes']);
const RCDATA = new Set(['textarea', 'title']);
// Read by rules the scan does not follow (script escapes, foreign content, content the editor drops whole).
const UNFOLLOWED = new Set(['script', 'svg', 'math', 'noscript', 'object', 'template', 'select', 'marquee', 'applet', 'frameset', 'plaintext']);
const CELLS = new Set(['td', 'th']);
const SECTIONS = new Set(['tbody', 'thead', 'tfoot']);
const TABLE_PARTS = new Set(['caption', 'colgroup', 'col', 'tbody', 'thead', 'tfoot', 'tr', 'td', 'th']);

// Each name's sets above as bits, so that a tag is looked up once.
const BLOCK = 1;
const INLINE_TAG = 2;
const RAW = 4;
const DECODED = 8;
const UNFOLLOWED_TAG = 16;
const TABLE_PART = 32;
const KINDS = new Map<string, number>();
for (const [set, bit] of [[BLOCK_STARTS, BLOCK], [INLINE, INLINE_TAG], [RAW_TEXT, RAW], [RCDATA, RAW | DECODED], [UNFOLLOWED, UNFOLLOWED_TAG], [TABLE_PARTS, TABLE_PART]] as const) {
  for (const name of set) KINDS.set(name, (KINDS.get(name) ?? 0) | bit);
}
// The references the app's own bodies hold, each one character.
const REFERENCES = ['&amp;', '&lt;', '&gt;', '&quot;', '&nbsp;', '&#39;'];

/** The body, a cell or a caption: where text makes paragraphs. */
interface Flow {
  readonly cell: string | null;
  run: number;
  /** Whether the last counted character was white space, or nothing has been counted in the body or cell. */
  space: boolean;
  /** Code blocks open here. */
  pre: number;
  /** Whether a paragraph is open that has held nothing but text and inline elements. */
  plain: boolean;
  /** Whether the code blocks open have held nothing but text and inline elements. */
  plainPre: boolean;
  /** Whether white space counts whole here throughout (inside a code block around it, or after a table the scan merged). */
  keepSpace: boolean;
}

/** A table outside its cells. */
interface Table {
  readonly cell?: undefined;
  part: 'table' | 'colgroup' | 'section' | 'row';
  section: string | null;
}

const isFlow = (f: Flow | Table): f is Flow => 'run' in f;

/** The body's, a cell's or a caption's content, white space kept whole when it is inside a code block. */
const flow = (cell: string | null, around: Flow | null): Flow => ({
  cell,
  run: 0,
  space: true,
  pre: 0,
  plain: false,
  plainPre: false,
  keepSpace: around !== null && (around.pre > 0 || around.keepSpace),
});

/** Where the raw text of `name` that starts at `from` ends: at its end tag, or the end of `html`. */
function rawTextEnd(html: string, name: string, from: number): number {
  for (let k = html.indexOf('</', from); k >= 0; k = html.indexOf('</', k + 2)) {
    const after = html.charCodeAt(k + 2 + name.length);
    if (html.slice(k + 2, k + 2 + name.length).toLowerCase() === name && (isHtmlSpace(after) || after === 47 || after === 62)) return k;
  }
  return html.length;
}

/** Where the comment, doctype or bogus comment that starts at `lt` ends. */
function markupEnd(html: string, lt: number, comment: boolean): number {
  if (comment) {
    const at = lt + 4;
    if (html.charCodeAt(at) === 62) return at + 1;
    if (html.startsWith('->', at)) return at + 2;
    const a = html.indexOf('-->', at);
    const b = html.indexOf('--!>', at);
    if (a < 0 && b < 0) return html.length;
    return a < 0 ? b + 4 : b < 0 || a < b ? a + 3 : b + 4;
  }
  const gt = html.indexOf('>', lt + 2);
  return gt < 0 ? html.length : gt + 1;
}

/** The length of the longest paragraph of a document or note body, as the editor will lay it out, or more. */
export function longestParagraph(html: string): number {
  const n = html.length;
  let longest = 0;
  const frames: (Flow | Table)[] = [flow(null, null)];
  // Once a table holds what the parser moves out of it, everything up to where every open table
  // has closed is one paragraph, carrying on the longest one open.
  let merged = -1;
  let tables = 0;
  // Once a code block has held a block, the editor keeps white space whole in what follows it.
  let keepAllSpace = false;

  const flowAt = (k: number): Flow => {
    for (let j = k; ; j--) {
      const f = frames[j];
      if (isFlow(f)) return f;
    }
  };
  const openRuns = () => frames.reduce((most, f) => (isFlow(f) ? Math.max(most, f.run) : most), merged);
  const rest = (from: number) => Math.max(longest, openRuns() + (n - from));
  const merge = () => {
    merged = openRuns();
    tables = frames.filter((f) => !isFlow(f)).length;
    frames.length = 1;
  };
  const add = (count: number) => {
    if (merged >= 0) {
      merged += count;
      if (merged > longest) longest = merged;
    } else {
      const f = frames[frames.length - 1] as Flow;
      f.run += count;
      f.space = false;
      if (f.run > longest) longest = f.run;
    }
  };
  const text = (from: number, to: number, decode: boolean) => {
    if (from >= to) return;
    if (merged >= 0) return add(to - from);
    const f = frames[frames.length - 1] as Flow;
    const fold = f.pre === 0 && !f.keepSpace && !keepAllSpace;
    let run = f.run;
    let space = f.space;
    for (let k = from; k < to; k++) {
      const c = html.charCodeAt(k);
      // White space as the HTML parser has it, written out: this loop reads every character of a body.
      if (fold && (c === 32 || c === 10 || c === 9 || c === 12 || c === 13)) {
        if (!space) run++;
        space = true;
        continue;
      }
      if (decode && c === 38) {
        const ref = REFERENCES.find((r) => html.startsWith(r, k));
        if (ref) k += ref.length - 1;
      }
      run++;
      space = false;
    }
    f.run = run;
    f.space = space;
    if (run > longest) longest = run;
  };
  // A leading space is counted: the editor drops it at the start of most blocks, not all.
  const newParagraph = (f: Flow) => {
    f.run = 0;
    f.space = false;
    f.plain = false;
  };

  let i = 0;
  while (i < n) {
    const lt = html.indexOf('<', i);
    const textEnd = lt < 0 ? n : lt;
    if (textEnd > i) {
      if (merged < 0 && !isFlow(frames[frames.length - 1])) {
        let blank = true;
        for (let k = i; k < textEnd && blank; k++) blank = isHtmlSpace(html.charCodeAt(k));
        // Blank text stays in the table; any other is moved out in front of it.
        if (!blank) merge();
      }
      if (merged >= 0 || isFlow(frames[frames.length - 1])) text(i, textEnd, true);
    }
    if (lt < 0) break;
    i = lt;
    const next = html.charCodeAt(lt + 1);
    const closing = next === 47;
    if (next === 33 || next === 63 || (closing && !isAsciiLetter(html.charCodeAt(lt + 2)))) {
      // A comment, a doctype, a bogus comment, or "</>"; none is text.
      i = markupEnd(html, lt, next === 33 && html.startsWith('--', lt + 2));
      continue;
    }
    if (!closing && !isAsciiLetter(next)) {
      // A '<' the parser keeps as text.
      if (merged < 0 && !isFlow(frames[frames.length - 1])) merge();
      text(lt, lt + 1, false);
      i = lt + 1;
      continue;
    }
    const tag = readTag(html, lt + (closing ? 2 : 1));
    // The parser drops a tag the body ends inside, and with it the rest.
    if (!tag) break;
    const name = tag.name;
    const kind = KINDS.get(name) ?? 0;
    if (!closing && kind & UNFOLLOWED_TAG) return rest(lt);
    if (merged >= 0) {
      i = tag.end;
      if (name === 'table') tables += closing ? -1 : 1;
      else if (name === 'br' || (!closing && (name === 'img' || name === 'image'))) add(1);
      else if (!closing && kind & RAW) {
        const end = rawTextEnd(html, name, i);
        add(end - i);
        i = end;
      }
      if (tables === 0) {
        // Out of every table: the body goes on with the paragraph as merged.
        const body = frames[0] as Flow;
        body.run = merged;
        body.space = false;
        body.keepSpace = true;
        merged = -1;
      }
      continue;
    }
    const top = frames[frames.length - 1];
    if (!isFlow(top)) {
      // In a table, outside its cells: only its own parts keep their places.
      const { part } = top;
      let kept = true;
      if (closing) {
        if (name === 'table') {
          frames.pop();
          newParagraph(flowAt(frames.length - 1));
        } else if (name === 'tr') {
          if (part === 'row') top.part = 'section';
        } else if (SECTIONS.has(name)) {
          if ((part === 'section' || part === 'row') && top.section === name) {
            top.part = 'table';
            top.section = null;
          }
        } else if (name === 'colgroup') {
          if (part === 'colgroup') top.part = 'table';
        } else kept = ['caption', 'col', 'td', 'th', 'body', 'html'].includes(name);
      } else if (name === 'caption' && part === 'table') {
        frames.push(flow('caption', flowAt(frames.length - 1)));
      } else if ((name === 'colgroup' || name === 'col') && (part === 'table' || part === 'colgroup')) {
        top.part = 'colgroup';
      } else if (SECTIONS.has(name) && (part === 'table' || part === 'colgroup')) {
        top.part = 'section';
        top.section = name;
      } else if (name === 'tr' || CELLS.has(name)) {
        if (part === 'table' || part === 'colgroup') top.section = 'tbody';
        top.part = 'row';
        if (CELLS.has(name)) frames.push(flow(name, flowAt(frames.length - 1)));
      } else kept = false;
      // Anything else is moved out in front of the table: read again, merged.
      if (kept) i = tag.end;
      else merge();
      continue;
    }
    const f = top;
    if (f.cell !== null) {
      const table = frames[frames.length - 2] as Table;
      const ends = closing
        ? name === 'table' || (f.cell !== 'caption' && (name === 'tr' || (SECTIONS.has(name) && table.section === name)))
        : (kind & TABLE_PART) !== 0;
      if (ends) {
        // The cell ends here; the tag is read again in the table.
        frames.pop();
        continue;
      }
    }
    i = tag.end;
    if (!closing && !(kind & INLINE_TAG)) f.plain = f.plainPre = false;
    if (closing) {
      if (name === 'p') {
        // Closes the paragraph, or makes an empty one when none is open: a block either way.
        if (f.plain) newParagraph(f);
        f.plain = f.plainPre = f.space = false;
      } else if (name === 'br') add(1);
      else if (name === 'pre') {
        if (f.pre > 0 && --f.pre === 0 && !f.plainPre) keepAllSpace = true;
      } else if (name === f.cell) frames.pop();
    } else if (kind & BLOCK) {
      newParagraph(f);
      if (name === 'pre' && f.pre++ === 0) f.plainPre = true;
      if (name === 'p') f.plain = true;
    } else if (name === 'br' || name === 'img' || name === 'image') add(1);
    else if (name === 'table') frames.push({ part: 'table', section: null });
    else if (kind & RAW) {
      const end = rawTextEnd(html, name, i);
      text(i, end, (kind & DECODED) !== 0);
      i = end;
    }
  }
  return longest;
}

/** Refuses a document or note body with a paragraph too long to lay out. */
export function checkHtmlBody(body: unknown): void {
  if (typeof body === 'string' && longestParagraph(body) > MAX_TEXT_RUN_CHARS) throw new DocumentTooLargeError(TooLargeText.textRun);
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
