import { columnName } from '../sheet/cellKeys';
import { rectHeight, rectSize, type Rect } from './cells';
import type { VisitCell } from './columns';
import { callFunction } from './functions';
import { LimitExceeded, MAX_SCANNED_RANGE } from './limits';
import type { Arg, BinaryOp, Expr } from './parser';
import { compileFormula, type Compiled } from './shapes';
import { leadingNumber, RangeList, resultText, toNumber, type Value } from './values';

/** What evaluation needs from outside: a referenced cell's display text, and a range's cells. */
export interface EvalContext {
  resolve(key: string): string;
  /** What the reference in `slot` of `cell` reads: its number, or its text when it reads as none. */
  readRef?(cell: Compiled, slot: number): Value;
  /** The number a range reads from a cell (NaN: none); else the leading number of its text. */
  numberAt?(key: string, col: number, row: number): number;
  /** Visits the cells inside `rect` that may hold something, in list order; the rest read as empty. */
  eachIn(rect: Rect, visit: VisitCell): void;
  /** A range's list, perhaps kept from an earlier evaluation; `build` works it out afresh. */
  rangeList?(rect: Rect, build: () => RangeList): RangeList;
}

export interface CellAt {
  readonly key: string;
  readonly col: number;
  readonly row: number;
}

function binary(op: BinaryOp, a: Value, b: Value): number {
  switch (op) {
    case '+':
      return toNumber(a) + toNumber(b);
    case '-':
      return toNumber(a) - toNumber(b);
    case '*':
      return toNumber(a) * toNumber(b);
    case '/':
      return toNumber(a) / toNumber(b);
    case '^':
      return Math.pow(toNumber(a), toNumber(b));
    case '<':
      return toNumber(a) < toNumber(b) ? 1 : 0;
    case '>':
      return toNumber(a) > toNumber(b) ? 1 : 0;
    case '<=':
      return toNumber(a) <= toNumber(b) ? 1 : 0;
    case '>=':
      return toNumber(a) >= toNumber(b) ? 1 : 0;
    case '=': {
      const sameKind = (typeof a === 'number' && typeof b === 'number') || (typeof a === 'string' && typeof b === 'string');
      return (sameKind && a === b) || toNumber(a) === toNumber(b) ? 1 : 0;
    }
  }
}

function rangeList(rect: Rect | null, ctx: EvalContext): RangeList {
  if (!rect) return new RangeList(0);
  return ctx.rangeList ? ctx.rangeList(rect, () => buildRangeList(rect, ctx)) : buildRangeList(rect, ctx);
}

function buildRangeList(rect: Rect, ctx: EvalContext): RangeList {
  const positions: number[] = [];
  const values: number[] = [];
  const height = rectHeight(rect);
  ctx.eachIn(rect, (key, col, row) => {
    const n = ctx.numberAt ? ctx.numberAt(key, col, row) : leadingNumber(ctx.resolve(key));
    // A cell that does not read as a number counts as 0, and zeros are not stored.
    if (!Number.isNaN(n) && !Object.is(n, 0)) {
      // The position in list order: column by column, rows ascending.
      positions.push((col - rect.c0) * height + (row - rect.r0));
      values.push(n);
    }
  });
  return new RangeList(rectSize(rect), positions, values);
}

function evaluateArg(arg: Arg, ctx: EvalContext, cell: Compiled): Value {
  return arg.kind === 'range' ? rangeList(cell.rangeRects[arg.index], ctx) : evaluateExpr(arg, ctx, cell);
}

/** The value of `e`, a part of the formula `cell`, whose slots name the cells it reads. */
function evaluateExpr(e: Expr, ctx: EvalContext, cell: Compiled): Value {
  switch (e.kind) {
    case 'num':
    case 'str':
      return e.value;
    case 'ref': {
      if (ctx.readRef) return ctx.readRef(cell, e.slot);
      const text = ctx.resolve(cell.slots[e.slot]);
      const n = leadingNumber(text);
      return Number.isNaN(n) ? text : n;
    }
    case 'neg':
      return -toNumber(evaluateExpr(e.operand, ctx, cell));
    case 'chain': {
      let acc = evaluateExpr(e.first, ctx, cell);
      for (const [op, right] of e.rest) acc = binary(op, acc, evaluateExpr(right, ctx, cell));
      return acc;
    }
    case 'call': {
      const args: Value[] = [];
      for (let i = 0; i < e.args.length; i++) args.push(evaluateArg(e.args[i], ctx, cell));
      return callFunction(e.name, args);
    }
  }
}

/**
 * The display text of a parsed formula (null: nested too deeply, which shows "#ERR"), or null
 * when a limit was reached on the way, its own or that of a cell it reads: such a result is
 * not known, and whatever reads it is not known either.
 */
export function evaluateOrFail(cell: Compiled, ctx: EvalContext): string | null {
  const e = cell.expr;
  if (e === null) return '#ERR';
  try {
    return resultText(evaluateExpr(e, ctx, cell));
  } catch (err) {
    if (err instanceof LimitExceeded) return null;
    throw err;
  }
}

/** The display text of a parsed formula; a limit reached shows "#ERR". */
export function evaluateParsed(cell: Compiled, ctx: EvalContext): string {
  return evaluateOrFail(cell, ctx) ?? '#ERR';
}

/** Visits every cell of a rectangle, for callers that cannot list which cells hold something. */
export function scanRect(rect: Rect, visit: VisitCell): void {
  if (rectSize(rect) > MAX_SCANNED_RANGE) throw new LimitExceeded();
  for (let col = rect.c0; col <= rect.c1; col++) {
    const letters = columnName(col);
    for (let row = rect.r0; row <= rect.r1; row++) visit(letters + String(row), col, row);
  }
}

/**
 * Tokenizes and evaluates a formula (the text after "="); `resolve` gives a referenced cell's
 * display text. Ranges are read cell by cell through `resolve`.
 */
export function evaluateFormula(formula: string, resolve: (key: string) => string): string {
  return evaluateParsed(compileFormula(formula, null), { resolve, eachIn: scanRect });
}
