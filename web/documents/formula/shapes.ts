import { packedKeyPlace } from '../sheet/cellKeys';
import { rangeRect, type Rect } from './cells';
import type { References } from './dependencies';
import { parseFormula, type Expr, type RangeArg } from './parser';
import { tokenizeFormula, type Token } from './tokenizer';

/**
 * What formulas that differ only in the cells they name have in common: filled-down formulas
 * (`=A1+1`, `=A2+1`, …) are tokenized and parsed once, and each cell keeps only its keys.
 */
export interface Shape {
  readonly expr: Expr | null;
  /** How many references the text holds, read or not. */
  readonly slotCount: number;
  /** The slots that single references read, in evaluation order; null: every slot, in order. */
  readonly refSlots: readonly number[] | null;
  /** The ranges, in evaluation order. */
  readonly ranges: readonly RangeArg[];
  /** The work of one evaluation, as cycles count it: the tokens, plus one. */
  readonly cost: number;
}

/** A cell's formula: its shape and the keys it names. */
export interface Compiled extends References {
  readonly expr: Expr | null;
  /** The cell key of each slot. */
  readonly slots: readonly string[];
  /** Each range's rectangle by its index; null when its corners are not both cells. */
  readonly rangeRects: readonly (Rect | null)[];
  readonly cost: number;
}

/** Stands for a reference in a shape's text; a formula that holds it is not shared. */
const MARK = '\u0001';

/** Kept shapes past which the cache starts over, so that a sheet of unlike formulas stays bounded. */
const MAX_SHAPES = 65_536;

const EMPTY: readonly never[] = [];

const isLetter = (c: number) => (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
const isDigit = (c: number) => c >= 48 && c <= 57;

/**
 * The text of a formula with every reference replaced by MARK, its keys (capitalised) added to
 * `slots` in text order; null when the formula holds MARK itself. Words, numbers and quoted
 * texts are told apart exactly as tokenizeFormula tells them, so two formulas with the same
 * shape text have the same tokens but for the references' keys.
 */
function shapeText(formula: string, slots: string[]): string | null {
  if (formula.includes(MARK)) return null;
  const n = formula.length;
  let text = '';
  let copied = 0;
  let i = 0;
  while (i < n) {
    const c = formula.charCodeAt(i);
    if (c === 34) {
      const end = formula.indexOf('"', i + 1);
      i = end < 0 ? n : end + 1;
    } else if (isLetter(c)) {
      let lower = c >= 97;
      let j = i + 1;
      for (; j < n; j++) {
        const d = formula.charCodeAt(j);
        if (!isLetter(d)) break;
        if (d >= 97) lower = true;
      }
      let k = j;
      while (k < n && isDigit(formula.charCodeAt(k))) k++;
      let end = k;
      while (end < n && (isLetter(formula.charCodeAt(end)) || isDigit(formula.charCodeAt(end)))) end++;
      // Letters then digits is a cell key; no function name holds a digit, so it is a reference.
      if (k > j && end === k) {
        const word = formula.slice(i, end);
        slots.push(lower ? word.toUpperCase() : word);
        text += formula.slice(copied, i) + MARK;
        copied = end;
      }
      i = end;
    } else i++;
  }
  return copied === 0 ? formula : text + formula.slice(copied);
}

function shapeOf(tokens: readonly Token[]): Shape {
  const expr = parseFormula(tokens);
  let slotCount = 0;
  for (const t of tokens) if (t.kind === 'ref') slotCount++;
  const refSlots: number[] = [];
  const ranges: RangeArg[] = [];
  const walk = (x: Expr): void => {
    switch (x.kind) {
      case 'ref':
        refSlots.push(x.slot);
        break;
      case 'neg':
        walk(x.operand);
        break;
      case 'chain':
        walk(x.first);
        for (const [, r] of x.rest) walk(r);
        break;
      case 'call':
        for (const a of x.args) {
          if (a.kind === 'range') ranges.push(a);
          else walk(a);
        }
        break;
      default:
        break;
    }
  };
  if (expr) walk(expr);
  const inOrder = refSlots.length === slotCount && refSlots.every((s, i) => s === i);
  if (!ranges.every((r, i) => r.index === i)) throw new Error('ranges out of text order');
  return { expr, slotCount, refSlots: inOrder ? null : refSlots, ranges: ranges.length > 0 ? ranges : EMPTY, cost: tokens.length + 1 };
}

/** The rectangle between two corners; `from` is a slot's key, capital letters then digits. */
function slotRect(from: string, to: string): Rect | null {
  // Short keys are read without a pattern: windowed sums meet two of them per cell.
  if (to.length > 15 || from.length > 15) return rangeRect(from, to);
  const a = packedKeyPlace(from);
  const b = packedKeyPlace(to);
  if (a < 0 || b < 0) return rangeRect(from, to);
  const ac = Math.floor(a / 2 ** 32);
  const bc = Math.floor(b / 2 ** 32);
  return { c0: Math.min(ac, bc), c1: Math.max(ac, bc), r0: Math.min(a % 2 ** 32, b % 2 ** 32), r1: Math.max(a % 2 ** 32, b % 2 ** 32) };
}

function bind(shape: Shape, slots: readonly string[]): Compiled {
  const keys = shape.refSlots === null ? slots : shape.refSlots.map((s) => slots[s]);
  let rangeRects: (Rect | null)[] | readonly never[] = EMPTY;
  let rects: Rect[] | readonly never[] = EMPTY;
  if (shape.ranges.length > 0) {
    // Ranges are numbered in text order, which is evaluation order: the lists line up.
    const byIndex: (Rect | null)[] = [];
    let found: Rect[] | null = null;
    for (const r of shape.ranges) {
      const rect = r.to === null ? null : typeof r.to === 'number' ? slotRect(slots[r.from], slots[r.to]) : rangeRect(slots[r.from], r.to);
      byIndex.push(rect);
      if (rect === null) found ??= byIndex.slice(0, -1) as Rect[];
      else found?.push(rect);
    }
    rangeRects = byIndex;
    // Without a range that names no rectangle, both lists are the same.
    rects = found ?? (byIndex as Rect[]);
  }
  return { expr: shape.expr, slots, keys, rects, rangeRects, cost: shape.cost };
}

/**
 * Tokenizes and parses a formula (the text after "="), or takes the shape of an earlier one
 * from `shapes` that differs from it only in the cells it names.
 */
export function compileFormula(formula: string, shapes: Map<string, Shape> | null): Compiled {
  const slots: string[] = [];
  const text = shapeText(formula, slots);
  let shape = text === null ? undefined : shapes?.get(text);
  if (shape === undefined) {
    const tokens = tokenizeFormula(formula);
    shape = shapeOf(tokens);
    if (text === null) {
      for (const t of tokens) if (t.kind === 'ref') slots.push(t.text);
    } else if (shapes) {
      if (shapes.size >= MAX_SHAPES) shapes.clear();
      shapes.set(text, shape);
    }
  }
  return bind(shape, slots);
}
