// The sheet body as the editor holds it: read tolerantly from a file, so that the grid's
// counts always match its size lists, and written back with only what is set.
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from '../documents/sheet/sheetLimits';
import type { CellAlign, CellFormat, SheetBody } from '../documents/types';
import { isFormula } from '../documents/formula';
import { safeColour } from '../editor-kit/cssValues';

export const NEW_COL_WIDTH = 116;
export const NEW_ROW_HEIGHT = 30;
export const MIN_COL_WIDTH = 48;
export const MIN_ROW_HEIGHT = 24;
/** Widest column and tallest row a file may give, in pixels; a larger size reads as the default. */
const MAX_SIZE = 10_000;

export const FORMAT_MEMBERS = ['bold', 'italic', 'align', 'bg', 'color', 'num'] as const;
const ALIGNS: readonly string[] = ['left', 'center', 'right'];
const NUMS: readonly string[] = ['0', '0.00', '0%', '$'];

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

function count(value: unknown, sizes: unknown, fallback: number, max: number): number {
  if (typeof value === 'number' && Number.isInteger(value) && value >= 1) return Math.min(value, max);
  if (Array.isArray(sizes) && sizes.length >= 1) return Math.min(sizes.length, max);
  return fallback;
}

const goodSize = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v > 0 && v <= MAX_SIZE;

function sizes(list: unknown, n: number, fallback: number): number[] {
  // A file's own list of the right length and sizes is taken as it is: a million rows' worth
  // is not built again. Bodies are replaced, never changed in place, so sharing it is safe.
  if (Array.isArray(list) && list.length === n && list.every(goodSize)) return list as number[];
  const given = Array.isArray(list) ? list : [];
  return Array.from({ length: n }, (_, i) => (goodSize(given[i]) ? given[i] : fallback));
}

const isText = (v: unknown) => typeof v === 'string' && v !== '';

/** The non-empty texts of a file's cells; the file's own record when it holds nothing else. */
function cellsOf(raw: Record<string, unknown>): Record<string, string> {
  // Object.values walks a million cells in a fraction of what a for…in loop takes.
  if (Object.getPrototypeOf(raw) === Object.prototype && Object.values(raw).every(isText)) return raw as Record<string, string>;
  const cells: Record<string, string> = {};
  for (const [key, value] of Object.entries(raw)) if (isText(value)) cells[key] = value as string;
  return cells;
}

/** A format record with its members in order, each only when set; null when nothing is. */
export function cleanFormat(record: Partial<Record<(typeof FORMAT_MEMBERS)[number], unknown>>): CellFormat | null {
  const out: CellFormat = {};
  if (record.bold === true) out.bold = true;
  if (record.italic === true) out.italic = true;
  if (typeof record.align === 'string' && ALIGNS.includes(record.align)) out.align = record.align as CellAlign;
  // Colours reach the cells' styles: only a checked colour passes, kept as written.
  if (typeof record.bg === 'string' && safeColour(record.bg) !== null) out.bg = record.bg;
  if (typeof record.color === 'string' && safeColour(record.color) !== null) out.color = record.color;
  if (typeof record.num === 'string' && NUMS.includes(record.num)) out.num = record.num as CellFormat['num'];
  return Object.keys(out).length > 0 ? out : null;
}

/** The body of a document as the editor works on it, whatever the file held. */
export function openSheetBody(raw: unknown): SheetBody {
  const b = isRecord(raw) ? raw : {};
  const cols = count(b.cols, b.colWidths, 6, MAX_SHEET_COLS);
  const rows = count(b.rows, b.rowHeights, 24, MAX_SHEET_ROWS);
  const cells = isRecord(b.cells) ? cellsOf(b.cells) : {};
  const body: SheetBody = { cols, rows, colWidths: sizes(b.colWidths, cols, NEW_COL_WIDTH), rowHeights: sizes(b.rowHeights, rows, NEW_ROW_HEIGHT), cells };
  if (isRecord(b.fmts)) {
    const fmts: Record<string, CellFormat> = {};
    for (const [key, value] of Object.entries(b.fmts)) {
      const f = isRecord(value) ? cleanFormat(value) : null;
      if (f) fmts[key] = f;
    }
    body.fmts = fmts;
  }
  return body;
}

/** The body a save writes: members in order, no empty texts, no empty format records. */
export function savedSheetBody(body: SheetBody): SheetBody {
  const cells: Record<string, string> = {};
  for (const [key, value] of Object.entries(body.cells)) if (value !== '') cells[key] = value;
  const out: SheetBody = {
    cols: body.cols,
    rows: body.rows,
    colWidths: [...body.colWidths],
    rowHeights: [...body.rowHeights],
    cells,
  };
  if (body.fmts) {
    const fmts: Record<string, CellFormat> = {};
    for (const [key, value] of Object.entries(body.fmts)) {
      const f = cleanFormat(value);
      if (f) fmts[key] = f;
    }
    out.fmts = fmts;
  }
  return out;
}

/** The raw text of a cell, "" when it has none. */
export function rawOf(body: SheetBody, key: string): string {
  return Object.prototype.hasOwnProperty.call(body.cells, key) ? body.cells[key] : '';
}

export function formatOf(body: SheetBody, key: string): CellFormat {
  return body.fmts && Object.prototype.hasOwnProperty.call(body.fmts, key) ? body.fmts[key] : {};
}

export { isFormula };
