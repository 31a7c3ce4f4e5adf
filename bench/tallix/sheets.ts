// The sheets of the formula benchmark, built the same way for our engine (a cells record) and
// for HyperFormula (a grid), shared by the page (main.ts) and the profiling driver (profile.ts).
import { gridKey } from '../../web/documents/sheet/cellKeys';

export type Cells = Record<string, string>;
export type Grid = (string | number)[][];

export interface Case {
  name: string;
  cells: Cells;
  grid: Grid;
  /** The cells whose results are compared and read after building. */
  formulas: [col: number, row: number][];
}

export const key = gridKey;

export function build(rows: number, cols: number, at: (c: number, r: number) => string | number | null): Case {
  const cells: Cells = {};
  const grid: Grid = [];
  const formulas: [number, number][] = [];
  for (let r = 0; r < rows; r++) {
    const line: (string | number)[] = [];
    for (let c = 0; c < cols; c++) {
      const v = at(c, r);
      line.push(v ?? '');
      if (v === null) continue;
      cells[key(c, r)] = String(v);
      if (typeof v === 'string' && v.startsWith('=')) formulas.push([c, r]);
    }
    grid.push(line);
  }
  return { name: '', cells, grid, formulas };
}

export const num = (c: number, r: number) => ((r * 31 + c * 17) % 97) + 1;

const count = (n: number) => n.toLocaleString('en-US');

/** Column A numbers, column B a chain: each row reads the row above. */
export function chainSheet(formulas: number): Case {
  const sheet = build(formulas, 2, (c, r) => (c === 0 ? num(0, r) : r === 0 ? '=A1' : `=B${r}-A${r + 1}+50`));
  return { ...sheet, name: `chain, ${count(formulas)} formulas` };
}

/** Column A numbers, column B the sum of a window of ten rows from its own row down. */
export function windowSheet(formulas: number): Case {
  const sheet = build(formulas, 2, (c, r) => (c === 0 ? num(0, r) : `=SUM(A${r + 1}:A${r + 10})`));
  return { ...sheet, name: `windowed SUMs, ${count(formulas)} formulas` };
}

/**
 * Two columns of numbers and four of formulas per row: arithmetic, a condition, a window over
 * both input columns, and a column that reads the row above (a chain through the sheet).
 * Every result is a whole number, so both engines' texts compare digit for digit.
 */
export function mixedSheet(formulas: number): Case {
  const rows = Math.ceil(formulas / 4);
  const sheet = build(rows, 6, (c, r) => {
    const n = r + 1;
    switch (c) {
      case 0:
      case 1:
        return num(c, r);
      case 2:
        return `=A${n}*B${n}+1`;
      case 3:
        return `=IF(C${n}>2000,C${n}-B${n},C${n}+A${n})`;
      case 4:
        return `=SUM(A${n}:B${n + 4})`;
      default:
        return r === 0 ? `=MAX(C1,D1)+ROUND(E1/7,0)` : `=MAX(C${n},D${n})+ROUND(E${n}/7,0)-F${r}`;
    }
  });
  return { ...sheet, name: `mixed, ${count(rows * 4)} formulas` };
}

/** Running totals: B(r) = SUM(A$1:A(r)), written without "$" (it only matters when filling). */
export function runningSumSheet(rows: number): Case {
  const sheet = build(rows, 2, (c, r) => (c === 0 ? num(0, r) : `=SUM(A1:A${r + 1})`));
  return { ...sheet, name: `running totals B(r)=SUM(A$1:A(r)), ${count(rows)} rows` };
}

/** An input in A1 and `dependants` cells that depend on it, and the key an edit changes. */
export interface EditCase extends Case {
  input: [col: number, row: number];
}

/** A1 an input, A2.. a chain of `dependants` cells each reading the one above. */
export function chainDependants(dependants: number): EditCase {
  const sheet = build(dependants + 1, 1, (_, r) => (r === 0 ? 1 : `=A${r}+1`));
  return { ...sheet, name: `one edit that ${count(dependants)} cells depend on, chain`, input: [0, 0] };
}

/** A1 an input, B1.. `dependants` cells each reading A1 directly. */
export function directDependants(dependants: number): EditCase {
  const sheet = build(dependants, 2, (c, r) => (c === 0 ? (r === 0 ? 1 : null) : `=A1*${r + 1}`));
  return { ...sheet, name: `one edit that ${count(dependants)} cells depend on, direct`, input: [0, 0] };
}
