// The row, column and sort operations: each builds a new body from the current one, moving
// cell texts and formats by rewriting their keys. Formula texts are never rewritten.
import type { CellFormat, SheetBody } from '../documents/types';
import { cellKey, parseCanonicalKey } from '../documents/sheet/cellKeys';
import { toNumber } from '../documents/formula';
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from '../documents/sheet/sheetLimits';
import { MAX_CELL_CHARS, MAX_SHEET_CELLS, TooLargeEdit } from '../documents/openLimits';
import { NEW_COL_WIDTH, NEW_ROW_HEIGHT } from './sheetBody';

/** A cell position, zero-based. */
export interface CellPos {
  readonly col: number;
  readonly row: number;
}

/**
 * Rewrites the keys of `cells` and `fmts`: `move` gives a key's new (column, row number), or
 * null to drop it; `other` says what happens to keys of any other form. Only keys spelled as
 * the grid spells them move: "A01" moved would land on a cell the grid shows and replace it.
 */
function rekey(body: SheetBody, move: (col: number, row: number) => [number, number] | null, other: 'keep' | 'drop'): Pick<SheetBody, 'cells' | 'fmts'> {
  const map = <T,>(source: Readonly<Record<string, T>>): Record<string, T> => {
    const out: Record<string, T> = {};
    for (const [key, value] of Object.entries(source)) {
      const p = parseCanonicalKey(key);
      if (!p) {
        if (other === 'keep') out[key] = value;
        continue;
      }
      const to = move(p.col, p.row);
      if (to) out[to[0] === p.col && to[1] === p.row ? key : cellKey(to[0], to[1])] = value;
    }
    return out;
  };
  const moved: Pick<SheetBody, 'cells' | 'fmts'> = { cells: map(body.cells) };
  if (body.fmts) moved.fmts = map<CellFormat>(body.fmts);
  return moved;
}

const insertAt = (list: readonly number[], at: number, value: number) => [...list.slice(0, at), value, ...list.slice(at)];
const removeAt = (list: readonly number[], at: number) => [...list.slice(0, at), ...list.slice(at + 1)];

/** Why a row (or column) more is refused at the sheet's limits, or null when one fits. */
export const growthRefusal = (body: SheetBody, along: 'rows' | 'cols'): string | null =>
  along === 'rows' ? (body.rows >= MAX_SHEET_ROWS ? TooLargeEdit.rows : null) : body.cols >= MAX_SHEET_COLS ? TooLargeEdit.cols : null;

/**
 * Why setting cell `key` to `text` is refused, or null: past these bounds the sheet would not
 * open again. `filled` counts the filled cells; only a cell filled for the first time asks it.
 */
export function cellEditRefusal(cells: Readonly<Record<string, string>>, key: string, text: string, filled: () => number): string | null {
  if (text.length > MAX_CELL_CHARS) return TooLargeEdit.cell;
  if (text !== '' && !Object.hasOwn(cells, key) && filled() >= MAX_SHEET_CELLS) return TooLargeEdit.cells;
  return null;
}

// At the sheet's limits a row or column more is refused: past them the exports and the
// grid would drop it, and an insertion would push the last one's cells out.
export function addRow(body: SheetBody): SheetBody {
  if (body.rows >= MAX_SHEET_ROWS) return body;
  return { ...body, rows: body.rows + 1, rowHeights: [...body.rowHeights, NEW_ROW_HEIGHT] };
}

export function addCol(body: SheetBody): SheetBody {
  if (body.cols >= MAX_SHEET_COLS) return body;
  return { ...body, cols: body.cols + 1, colWidths: [...body.colWidths, NEW_COL_WIDTH] };
}

/** Inserts an empty row at the active row `r` (zero-based); rows from there move down. */
export function insertRowAbove(body: SheetBody, r: number): SheetBody {
  if (body.rows >= MAX_SHEET_ROWS) return body;
  return {
    ...body,
    ...rekey(body, (col, n) => [col, n - 1 >= r ? n + 1 : n], 'keep'),
    rows: body.rows + 1,
    rowHeights: insertAt(body.rowHeights, r, NEW_ROW_HEIGHT),
  };
}

/** Inserts an empty column at the active column `c`; columns from there move right. */
export function insertColLeft(body: SheetBody, c: number): SheetBody {
  if (body.cols >= MAX_SHEET_COLS) return body;
  return {
    ...body,
    ...rekey(body, (k, n) => [k >= c ? k + 1 : k, n], 'keep'),
    cols: body.cols + 1,
    colWidths: insertAt(body.colWidths, c, NEW_COL_WIDTH),
  };
}

/** Removes row `r`; null when the sheet has only one row, which stays. */
export function deleteRow(body: SheetBody, r: number): SheetBody | null {
  if (body.rows <= 1) return null;
  const at = Math.min(Math.max(r, 0), body.rows - 1);
  return {
    ...body,
    ...rekey(body, (col, n) => (n === at + 1 ? null : [col, n > at + 1 ? n - 1 : n]), 'drop'),
    rows: body.rows - 1,
    rowHeights: removeAt(body.rowHeights, at),
  };
}

/** Removes column `c`; null when the sheet has only one column. */
export function deleteCol(body: SheetBody, c: number): SheetBody | null {
  if (body.cols <= 1) return null;
  const at = Math.min(Math.max(c, 0), body.cols - 1);
  return {
    ...body,
    ...rekey(body, (k, n) => (k === at ? null : [k > at ? k - 1 : k, n]), 'drop'),
    cols: body.cols - 1,
    colWidths: removeAt(body.colWidths, at),
  };
}

const collator = new Intl.Collator();
const compareNumbers = (a: number, b: number) => (a < b ? -1 : a > b ? 1 : 0);

/**
 * Sorts the rows by the raw texts of column `c`, from the first data row (2 with a header
 * row) to the last: numerically when every non-empty value is a number, else as text; empty
 * values last in both directions; stable.
 */
export function sortCol(body: SheetBody, c: number, dir: string, hasHeader: boolean): SheetBody {
  const first = hasHeader ? 2 : 1;
  if (first > body.rows) return { ...body };
  const rowNumbers = Array.from({ length: body.rows - first + 1 }, (_, i) => first + i);
  const value = (n: number) => {
    const key = cellKey(c, n);
    return Object.prototype.hasOwnProperty.call(body.cells, key) ? body.cells[key] : '';
  };
  const values = new Map(rowNumbers.map((n) => [n, value(n)]));
  const numeric = [...values.values()].every((v) => v === '' || !Number.isNaN(toNumber(v)));
  const sign = dir === 'asc' ? 1 : -1;
  const order = [...rowNumbers].sort((a, b) => {
    const va = values.get(a)!;
    const vb = values.get(b)!;
    if (va === '' || vb === '') return va === vb ? 0 : va === '' ? 1 : -1;
    const cmp = numeric ? compareNumbers(toNumber(va), toNumber(vb)) : collator.compare(va, vb);
    return cmp === 0 ? 0 : sign * Math.sign(cmp);
  });
  // order[i] is the old row number that lands at row first + i.
  const target = new Map(order.map((old, i) => [old, first + i]));
  return { ...body, ...rekey(body, (col, n) => [col, target.get(n) ?? n], 'keep') };
}

/** A position moved into the grid, so that the active cell never lies outside it. */
export function clampPos(pos: CellPos, body: SheetBody): CellPos {
  const col = Math.min(Math.max(pos.col, 0), body.cols - 1);
  const row = Math.min(Math.max(pos.row, 0), body.rows - 1);
  return col === pos.col && row === pos.row ? pos : { col, row };
}
