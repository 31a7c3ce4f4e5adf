// What the formula engine reads a sheet through, and which texts it takes for formulas.

/** A cell's raw text by key; "" for a key without an entry. */
export type CellLookup = (key: string) => string;

/** A sheet that can also list its keys, so that ranges visit only the cells that exist. */
export interface SheetView {
  getRaw(key: string): string;
  keys(): Iterable<string>;
}

export type CellSource = CellLookup | SheetView;

export const own = (cells: object, key: string) => Object.prototype.hasOwnProperty.call(cells, key);

/** A view over a sheet body's `cells` map. */
export function sheetView(cells: Readonly<Record<string, string>>): SheetView {
  return {
    getRaw: (key) => (own(cells, key) ? cells[key] : ''),
    keys: () => Object.keys(cells),
  };
}

/** False for the characters that surely are not white space to trim(); true may be either. */
const isTrimmable = (c: number) => c <= 32 || c >= 127;

/** True when `raw` is a text that, trimmed, begins with "=". */
const FORMULA = /^\s*=/;

export function isFormula(raw: unknown): raw is string {
  if (typeof raw !== 'string') return false;
  // \s is the white space that trim() removes; most formulas begin with "=" itself, and most
  // other texts with a character that is surely no white space.
  const c = raw.charCodeAt(0);
  return c === 61 || (isTrimmable(c) && FORMULA.test(raw));
}

/** The text after the "=" of a formula, trimmed at its end. */
export function formulaText(raw: string): string {
  return raw.charCodeAt(0) === 61 && !isTrimmable(raw.charCodeAt(raw.length - 1)) ? raw.slice(1) : raw.trim().slice(1);
}
