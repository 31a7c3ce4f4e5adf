// Exports to files for other programs and conversions between the apps. Every
// producer is synchronous and leaves its source untouched; HTML is only ever
// parsed into an inert document, never into the live page.
import { writeTextFile, pickSaveTarget } from './native';
import { newDocumentId, type DeckBody, type LettraDocument, type RavelleDocument, type Slide, type SlideElement } from './model';
import { slideThemes, type SlideThemeKey } from './presets';
import { FormulaEngine, sheetView } from './formula';

/** Asks where to write `name`.`ext`, then writes `text` there; false when the dialog was cancelled. */
export async function exportToFile(name: string, ext: string, label: string, text: string): Promise<boolean> {
  const path = await pickSaveTarget(name, ext, label);
  if (path === null) return false;
  await writeTextFile(path, text);
  return true;
}

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

function parseInert(html: string): HTMLElement {
  // A document made by DOMParser runs no script and loads nothing.
  const parsed = new DOMParser().parseFromString(typeof html === 'string' ? html : '', 'text/html');
  return parsed.body;
}

const finish = (text: string) => text.replace(/\n{3,}/g, '\n\n').trim() + '\n';

const ELEMENT_NODE = 1;
const TEXT_NODE = 3;

function inline(node: Node): string {
  if (node.nodeType === TEXT_NODE) return node.nodeValue ?? '';
  if (node.nodeType !== ELEMENT_NODE) return '';
  const element = node as Element;
  // An element without element children holds only text (and perhaps comments).
  let t = '';
  if (element.firstElementChild === null) t = element.textContent ?? '';
  else for (let child = node.firstChild; child; child = child.nextSibling) t += inline(child);
  switch (element.localName) {
    case 'strong':
    case 'b':
      return `**${t}**`;
    case 'em':
    case 'i':
      return `*${t}*`;
    case 'code':
      return '`' + t + '`';
    case 'a':
      return `[${t}](${element.getAttribute('href') ?? ''})`;
    case 'br':
      return '\n';
    default:
      return t;
  }
}

function markdownBlock(element: Element): string {
  switch (element.localName) {
    case 'h1':
      return `# ${inline(element)}\n\n`;
    case 'h2':
      return `## ${inline(element)}\n\n`;
    case 'h3':
      return `### ${inline(element)}\n\n`;
    case 'blockquote':
      return inline(element).split('\n').map((line) => `> ${line}`).join('\n') + '\n\n';
    case 'pre':
      return '```\n' + (element.textContent ?? '') + '\n```\n\n';
    case 'ul':
      return [...element.children].map((item) => `- ${inline(item)}`).join('\n') + '\n\n';
    case 'ol':
      return [...element.children].map((item, i) => `${i + 1}. ${inline(item)}`).join('\n') + '\n\n';
    default: {
      const t = inline(element);
      return t.trim() ? `${t}\n\n` : '';
    }
  }
}

/** Markdown of editor HTML: headings, quotes, fences, lists, marks and links; no escaping. */
export function htmlToMarkdown(html: string): string {
  const body = parseInert(html);
  let out = '';
  for (const element of body.children) out += markdownBlock(element);
  return finish(out);
}

/** Plain text of editor HTML: a line per block, list item and table row; tags dropped, references decoded. */
export function htmlToText(html: string): string {
  const source = typeof html === 'string' ? html : '';
  const stripped = source
    .replace(/<\/(?:p|h[1-6]|li|blockquote|div|tr)>/gi, '\n')
    .replace(/<br(?:\s*\/)?>/gi, '\n')
    .replace(/<[^>]*>/g, '');
  return finish(parseInert(stripped).textContent ?? '');
}

// ---- Sheets ----------------------------------------------------------------

/** Gives the display text of a cell's raw text, formulas evaluated against one unchanging sheet. */
export interface SheetEvaluator {
  evaluateCell(raw: string): string;
}

/** Makes one evaluator for a whole sheet's cells, so shared references are worked out once. */
export type SheetEvaluatorFactory = (cells: Readonly<Record<string, string>>) => SheetEvaluator;

/** The formula engine over one unchanging sheet. */
export const sheetEvaluator: SheetEvaluatorFactory = (cells) => new FormulaEngine(sheetView(cells));

// No sheet the editor makes comes near these; a file claiming more is cut to
// them, so a hostile size cannot make the loops run for ever.
export const MAX_SHEET_ROWS = 1_048_576;
export const MAX_SHEET_COLS = 16_384;

function gridExtent(value: unknown, max: number): number {
  const n = typeof value === 'number' ? Math.floor(value) : NaN;
  return n > 0 ? Math.min(n, max) : 0;
}

function cellsOf(body: unknown): Record<string, string> {
  const cells = body && typeof body === 'object' ? (body as { cells?: unknown }).cells : undefined;
  return cells && typeof cells === 'object' && !Array.isArray(cells) ? (cells as Record<string, string>) : {};
}

interface PlacedCell {
  row: number;
  /** Zero-based. */
  col: number;
  raw: string;
}

/**
 * The cell at a key of capital letters and digits, when it lies inside `rows` x
 * `cols`; null otherwise. `canonical`: only keys as the grid names them (no
 * leading zero), the ones a walk over the grid by `columnName` + row would find.
 */
function placeKey(key: string, rows: number, cols: number, canonical: boolean): { row: number; col: number } | null {
  let i = 0;
  let col = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 65 || c > 90) break;
    col = col * 26 + (c - 64);
    if (col > cols) return null;
  }
  if (i === 0 || i === key.length) return null;
  if (canonical && key.charCodeAt(i) === 48) return null;
  let row = 0;
  for (; i < key.length; i++) {
    const c = key.charCodeAt(i);
    if (c < 48 || c > 57) return null;
    row = row * 10 + (c - 48);
    if (row > rows) return null;
  }
  return row === 0 || col === 0 ? null : { row, col: col - 1 };
}

function placedCells(cells: Record<string, string>, rows: number, cols: number, canonical: boolean): PlacedCell[] {
  const placed: PlacedCell[] = [];
  for (const key of Object.keys(cells)) {
    const at = placeKey(key, rows, cols, canonical);
    if (!at) continue;
    const raw = cells[key];
    placed.push({ row: at.row, col: at.col, raw: typeof raw === 'string' ? raw : '' });
  }
  return placed;
}

function displayOf(raw: string, evaluator: SheetEvaluator): string {
  return raw.charCodeAt(0) === 61 /* "=" */ ? evaluator.evaluateCell(raw) : raw;
}

/** The grid's rows as lists of display texts, from row 1 to the last row that holds a cell; absent rows are empty. */
function gridRows(cells: readonly PlacedCell[], cols: number, evaluator: SheetEvaluator): Array<string[] | undefined> {
  const rows: Array<string[] | undefined> = [];
  for (const cell of cells) {
    if (rows.length < cell.row) rows.length = cell.row;
    let line = rows[cell.row - 1];
    if (!line) line = rows[cell.row - 1] = new Array<string>(cols).fill('');
    line[cell.col] = displayOf(cell.raw, evaluator);
  }
  return rows;
}

function csvField(value: string): string {
  return /["\n\r,]/.test(value) ? `"${value.replace(/"/g, '""')}"` : value;
}

/**
 * CSV of the whole grid: `cols` fields per row, formulas by their value, trailing
 * empty rows dropped, CR LF line ends.
 */
export function sheetToCsv(body: unknown, engine: SheetEvaluatorFactory = sheetEvaluator): string {
  const b = (body ?? {}) as { rows?: unknown; cols?: unknown };
  const rows = gridExtent(b.rows, MAX_SHEET_ROWS);
  const cols = gridExtent(b.cols, MAX_SHEET_COLS);
  const cells = cellsOf(body);
  const placed = placedCells(cells, rows, cols, true);
  const lines = gridRows(placed, cols, engine(cells));
  // Rows after the last one holding a cell are all empty and dropped anyway.
  let last = lines.length;
  while (last > 0 && !lines[last - 1]?.some((v) => v !== '')) last--;
  if (last === 0) return '\r\n';
  const empty = ','.repeat(Math.max(0, cols - 1));
  const out: string[] = [];
  for (let r = 0; r < last; r++) {
    const line = lines[r];
    out.push(line ? line.map(csvField).join(',') : empty);
  }
  return out.join('\r\n') + '\r\n';
}

const CELL_SEPARATOR = '  \u00b7  ';

/** Document HTML of a sheet: the title as a heading, then one paragraph per row of the used range. */
export function sheetToHtml(body: unknown, title: string, engine: SheetEvaluatorFactory = sheetEvaluator): string {
  const b = (body ?? {}) as { rows?: unknown; cols?: unknown };
  const rows = gridExtent(b.rows, MAX_SHEET_ROWS);
  const cols = gridExtent(b.cols, MAX_SHEET_COLS);
  const cells = cellsOf(body);
  const heading = `<h1>${escapeHtml(String(title))}</h1>`;
  let maxRow = 0;
  let maxCol = 0;
  for (const cell of placedCells(cells, rows, cols, false)) {
    if (cell.raw === '') continue;
    maxRow = Math.max(maxRow, cell.row);
    maxCol = Math.max(maxCol, cell.col + 1);
  }
  if (maxRow === 0 || maxCol === 0) return heading + '<p></p>';
  const lines = gridRows(placedCells(cells, maxRow, maxCol, true), maxCol, engine(cells));
  const empty = CELL_SEPARATOR.repeat(maxCol - 1);
  let out = heading;
  for (let r = 0; r < maxRow; r++) {
    const line = lines[r];
    const text = line ? line.map(escapeHtml).join(CELL_SEPARATOR) : empty;
    out += r === 0 ? `<p><strong>${text}</strong></p>` : `<p>${text}</p>`;
  }
  return out;
}

// ---- Decks -----------------------------------------------------------------

function slidesOf(deck: unknown): unknown[] {
  const slides = deck && typeof deck === 'object' ? (deck as { slides?: unknown }).slides : undefined;
  return Array.isArray(slides) ? slides : [];
}

/** The non-empty texts of a slide's elements, in element order. */
function slideTexts(slide: unknown): string[] {
  const elements = slide && typeof slide === 'object' ? (slide as { elements?: unknown }).elements : undefined;
  if (!Array.isArray(elements)) return [];
  const texts: string[] = [];
  for (const element of elements) {
    const text = element && typeof element === 'object' ? (element as { text?: unknown }).text : undefined;
    if (typeof text === 'string' && text !== '') texts.push(text);
  }
  return texts;
}

/** "# Slide n" and the slide's texts, one slide after another with a blank line between. */
export function slidesToOutline(deck: unknown): string {
  const pieces = slidesOf(deck).map((slide, i) => `# Slide ${i + 1}\n` + slideTexts(slide).join('\n'));
  return pieces.join('\n\n') + '\n';
}

/** Each slide as a level-2 heading (its first text) and paragraphs for the rest. */
export function slidesToHtml(deck: unknown): string {
  let out = '';
  slidesOf(deck).forEach((slide, i) => {
    const [heading = `Slide ${i + 1}`, ...rest] = slideTexts(slide);
    out += `<h2>${escapeHtml(heading)}</h2>`;
    for (const text of rest) out += `<p>${escapeHtml(text).replace(/\n/g, '<br>')}</p>`;
  });
  return out;
}

/** A deck from document HTML: each level-1 or level-2 heading opens a slide, other blocks become its text. */
export function htmlToSlides(html: string, themeKey: string = 'clean'): DeckBody {
  const theme = Object.prototype.hasOwnProperty.call(slideThemes, themeKey)
    ? slideThemes[themeKey as SlideThemeKey]
    : slideThemes.clean;
  const body = parseInert(html);
  let counter = 0;
  const newId = () => 'x' + (counter++).toString(36);
  const slides: Slide[] = [];
  let current: Slide | null = null;
  let position = 32;
  const text = (id: string, y: number, value: string, size: number, weight: number): SlideElement => ({
    id,
    type: 'text',
    x: 8,
    y,
    w: 84,
    text: value,
    size,
    weight,
    color: theme.ink,
    align: 'left',
  });
  const startSlide = (title: string) => {
    const id = 's' + newId();
    current = { id, bg: theme.bg, elements: [text(newId(), 12, title, 44, 700)] };
    position = 32;
    slides.push(current);
  };
  for (const element of body.children) {
    const content = (element.textContent ?? '').trim();
    if (!content) continue;
    if (element.localName === 'h1' || element.localName === 'h2') {
      startSlide(content);
      continue;
    }
    if (!current) startSlide('Slide 1');
    current!.elements.push(text(newId(), position, content, 24, 400));
    position = Math.min(position + 16, 84);
  }
  if (slides.length === 0) startSlide('Untitled');
  return { theme: themeKey, font: theme.font, slides };
}

// ---- New documents ---------------------------------------------------------

/** A new, unsaved Lettra document holding `html`. */
export function newLettraDocument(title: string, html: string): LettraDocument {
  // No `meta`: the editor starts an empty side-panel record for a document without one.
  return {
    id: newDocumentId(),
    kind: 'lettra',
    preset: 'document',
    title,
    updated: Date.now(),
    path: null,
    cloud: false,
    body: html,
  } as LettraDocument;
}

/** A new, unsaved Ravelle document holding `deck`. */
export function newRavelleDocument(title: string, deck: DeckBody): RavelleDocument {
  return {
    id: newDocumentId(),
    kind: 'ravelle',
    preset: 'presentation',
    title,
    updated: Date.now(),
    path: null,
    cloud: false,
    body: deck,
  };
}
