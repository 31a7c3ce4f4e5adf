import { cellKey, columnName, parseCellKey } from '../sheet/cellKeys';

/** A rectangle of cells: inclusive column and row bounds, lesser first. */
export interface Rect {
  readonly c0: number;
  readonly c1: number;
  readonly r0: number;
  readonly r1: number;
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
    return cellKey(rect.c0 + Math.floor(i / h), rect.r0 + (i % h));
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
