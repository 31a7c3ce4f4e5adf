// A sheet's exports: CSV of the whole grid and document HTML of the used range, formulas
// by their computed values.
import { parseCanonicalKey, parseKeyWithinLimits } from './sheet/cellKeys';
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from './sheet/sheetLimits';
import { FormulaEngine } from './formula';
import { escapeHtml } from './inertHtml';

/** Gives the display text of a cell's raw text, formulas evaluated against one unchanging sheet. */
export interface SheetEvaluator {
  evaluateCell(raw: string): string;
}

/** Makes one evaluator for a whole sheet's cells, so shared references are worked out once. */
export type SheetEvaluatorFactory = (cells: Readonly<Record<string, string>>) => SheetEvaluator;

/** The formula engine over one unchanging sheet: one engine per sheet, so it is evaluated once. */
export const sheetEvaluator: SheetEvaluatorFactory = (cells) => FormulaEngine.forCells(cells);

// A body claiming more than a sheet can have is cut to the sheet's bounds, so a hostile
// size cannot make the loops run for ever.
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
 * The cell at a key as the grid names it (capital letters, then a row number without a leading
 * zero), when it lies inside `rows` x `cols`; null otherwise.
 */
function placeKey(key: string, rows: number, cols: number): { row: number; col: number } | null {
  const at = parseCanonicalKey(key);
  return at && at.row >= 1 && at.row <= rows && at.col < cols ? at : null;
}

function placedCells(cells: Record<string, string>, rows: number, cols: number): PlacedCell[] {
  const placed: PlacedCell[] = [];
  for (const key of Object.keys(cells)) {
    const at = placeKey(key, rows, cols);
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
  const placed = placedCells(cells, rows, cols);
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
  const cells = cellsOf(body);
  const heading = `<h1>${escapeHtml(String(title))}</h1>`;
  // The used range is that of the keys, whatever the body's row and column counts say.
  let maxRow = 0;
  let maxCol = 0;
  for (const key of Object.keys(cells)) {
    const raw = cells[key];
    if (typeof raw !== 'string' || raw === '') continue;
    // A key of capital letters then digits counts, a leading zero or row 0 included.
    const at = parseKeyWithinLimits(key);
    if (!at) continue;
    maxRow = Math.max(maxRow, at.row);
    maxCol = Math.max(maxCol, at.col + 1);
  }
  if (maxRow === 0 || maxCol === 0) return heading + '<p></p>';
  const lines = gridRows(placedCells(cells, maxRow, maxCol), maxCol, engine(cells));
  const empty = CELL_SEPARATOR.repeat(maxCol - 1);
  let out = heading;
  for (let r = 0; r < maxRow; r++) {
    const line = lines[r];
    const text = line ? line.map(escapeHtml).join(CELL_SEPARATOR) : empty;
    out += r === 0 ? `<p><strong>${text}</strong></p>` : `<p>${text}</p>`;
  }
  return out;
}
