/** Zero-based column index to its name: 0 "A", 25 "Z", 26 "AA", 701 "ZZ", 702 "AAA". */
export function columnName(index: number): string {
  let name = '';
  let n = Math.floor(index) + 1;
  while (n > 0) {
    const d = (n - 1) % 26;
    name = String.fromCharCode(65 + d) + name;
    n = Math.floor((n - 1) / 26);
  }
  return name;
}

/** Column letters (either case) to their zero-based index; "A" 0, "AA" 26. */
export function columnIndex(name: string): number {
  let n = 0;
  for (const ch of name.toUpperCase()) n = n * 26 + (ch.charCodeAt(0) - 64);
  return n - 1;
}

const KEY = /^([A-Za-z]+)([0-9]+)$/;

/** A rectangle of cells: inclusive column and row bounds, lesser first. */
export interface Rect {
  readonly c0: number;
  readonly c1: number;
  readonly r0: number;
  readonly r1: number;
}

/** The column index and row number of a key written as letters then digits (either case). */
export function parseCellKey(key: string): { col: number; row: number } | null {
  const m = KEY.exec(key);
  return m ? { col: columnIndex(m[1]), row: Number(m[2]) } : null;
}

/** The rectangle between two corners, or null when either corner is not letters then digits. */
export function rangeRect(from: string, to: string): Rect | null {
  const a = parseCellKey(from);
  const b = parseCellKey(to);
  if (!a || !b) return null;
  return {
    c0: Math.min(a.col, b.col),
    c1: Math.max(a.col, b.col),
    r0: Math.min(a.row, b.row),
    r1: Math.max(a.row, b.row),
  };
}

export function rectHeight(rect: Rect): number {
  return rect.r1 - rect.r0 + 1;
}

export function rectSize(rect: Rect): number {
  return (rect.c1 - rect.c0 + 1) * rectHeight(rect);
}

/** Position of a cell in a range's list order: column by column, rows ascending. */
export function rectPosition(rect: Rect, col: number, row: number): number {
  return (col - rect.c0) * rectHeight(rect) + (row - rect.r0);
}

/**
 * The keys of a rectangular range, listed lazily: column by column, rows ascending within each
 * column. A range of millions of cells costs nothing until its keys are read.
 */
export class CellKeyList implements Iterable<string> {
  readonly length: number;

  constructor(private readonly rect: Rect | null) {
    this.length = rect ? rectSize(rect) : 0;
  }

  /** The key at position `i` of the list, or undefined outside it. */
  at(i: number): string | undefined {
    const rect = this.rect;
    if (!rect || !Number.isInteger(i) || i < 0 || i >= this.length) return undefined;
    const h = rectHeight(rect);
    return columnName(rect.c0 + Math.floor(i / h)) + String(rect.r0 + (i % h));
  }

  *[Symbol.iterator](): Iterator<string> {
    const rect = this.rect;
    if (!rect) return;
    for (let c = rect.c0; c <= rect.c1; c++) {
      const letters = columnName(c);
      for (let r = rect.r0; r <= rect.r1; r++) yield letters + String(r);
    }
  }
}

/** The keys of a rectangular range; empty when either corner is not letters followed by digits. */
export function expandRange(from: string, to: string): CellKeyList {
  return new CellKeyList(rangeRect(from, to));
}

/** True when `key` is written exactly as a range lists it (upper case, no leading zeros). */
export function isCanonicalKey(key: string, col: number, row: number): boolean {
  return columnName(col) + String(row) === key;
}
