import { packedKeyPlace, placeOf, PLACE_ROWS } from '../sheet/cellKeys';
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from '../sheet/sheetLimits';
import { rangeRect, type Rect } from './cells';
import type { References } from './dependencies';
import { parseFormula, type Expr, type RangeArg } from './parser';
import { tokenizeFormula, type Token } from './tokenizer';

/**
 * What formulas that differ only in the cells they name have in common: filled-down formulas
 * (`=A1+1`, `=A2+1`, …) are tokenized and parsed once, and each cell keeps only its keys.
 */
export interface Shape {
  /** The text of the formulas of this shape, references replaced by MARK; null when not shared. */
  readonly text: string | null;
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
  readonly shape: Shape;
  readonly expr: Expr | null;
  /** The cell key of each slot. */
  readonly slots: readonly string[];
  /** The place of each slot's key (placeOf), -1 for a key that has none. */
  readonly places: readonly number[];
  /** The places of `keys`, in the same order. */
  readonly keyPlaces: readonly number[];
  /** Each range's rectangle by its index; null when its corners are not both cells. */
  readonly rangeRects: readonly (Rect | null)[];
  readonly cost: number;
}

/** Stands for a reference in a shape's text; a formula that holds it outside quotes is not shared. */
const MARK = '\u0001';

/** Kept shapes past which the cache starts over, so that a sheet of unlike formulas stays bounded. */
const MAX_SHAPES = 65_536;

const EMPTY: readonly never[] = [];

const isLetter = (c: number) => (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
const isDigit = (c: number) => c >= 48 && c <= 57;

/**
 * The text of a formula with every reference replaced by MARK, its keys (capitalised) added to
 * `slots` in text order and their places (as placeOf gives them) to `places`; null when the
 * formula holds MARK itself outside quotes. Words, numbers and quoted texts are told apart
 * exactly as tokenizeFormula tells them, so two formulas with the same shape text have the same
 * tokens but for the references' keys. With `expect`, the text is compared with it instead of made: false
 * when it differs (the slots are then incomplete), `expect` itself when it is the same.
 */
function shapeText(formula: string, slots: string[], places: number[], expect: string | null = null): string | null | false {
  const n = formula.length;
  let text = '';
  let copied = 0;
  /** How far `expect` has been compared. */
  let at = 0;
  let i = 0;
  while (i < n) {
    const c = formula.charCodeAt(i);
    if (c === 34) {
      // A MARK inside quotes is read as itself: two texts alike up to it have it quoted alike.
      const end = formula.indexOf('"', i + 1);
      i = end < 0 ? n : end + 1;
    } else if (isLetter(c)) {
      let lower = c >= 97;
      let col = (c | 32) - 96;
      let j = i + 1;
      for (; j < n; j++) {
        const d = formula.charCodeAt(j);
        if (!isLetter(d)) break;
        if (d >= 97) lower = true;
        col = col * 26 + ((d | 32) - 96);
      }
      let k = j;
      let row = 0;
      for (; k < n; k++) {
        const d = formula.charCodeAt(k);
        if (!isDigit(d)) break;
        row = row * 10 + (d - 48);
      }
      let end = k;
      while (end < n && (isLetter(formula.charCodeAt(end)) || isDigit(formula.charCodeAt(end)))) end++;
      // Letters then digits is a cell key; no function name holds a digit, so it is a reference.
      if (k > j && end === k) {
        const word = formula.slice(i, end);
        slots.push(lower ? word.toUpperCase() : word);
        // As placeOf reads the capitalised key: no leading zero, within the bounds of a sheet.
        const placed = col <= MAX_SHEET_COLS && row <= MAX_SHEET_ROWS && (formula.charCodeAt(j) !== 48 || k === j + 1);
        places.push(placed ? (col - 1) * PLACE_ROWS + row : -1);
        if (expect === null) text += formula.slice(copied, i) + MARK;
        else {
          if (!sameRun(formula, copied, i, expect, at)) return false;
          at += i - copied;
          if (expect.charCodeAt(at++) !== 1) return false;
        }
        copied = end;
      }
      i = end;
    } else if (c === 1) return null;
    else i++;
  }
  if (expect !== null) return expect.length - at === n - copied && sameRun(formula, copied, n, expect, at) ? expect : false;
  return copied === 0 ? formula : text + formula.slice(copied);
}

/** True when `formula` from `from` to `to` reads the same as `text` from `at`. */
function sameRun(formula: string, from: number, to: number, text: string, at: number): boolean {
  if (text.length - at < to - from) return false;
  for (let i = from; i < to; i++) if (formula.charCodeAt(i) !== text.charCodeAt(at++)) return false;
  return true;
}

function shapeOf(tokens: readonly Token[], text: string | null): Shape {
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
  return { text, expr, slotCount, refSlots: inOrder ? null : refSlots, ranges: ranges.length > 0 ? ranges : EMPTY, cost: tokens.length + 1 };
}

/**
 * The rectangle between two corners; `from` is a slot's key, capital letters then digits, and
 * `a`, `b` the corners' places (placeOf), -1 for a key that has none.
 */
function slotRect(from: string, to: string, a: number, b: number): Rect | null {
  if (a >= 0 && b >= 0) {
    const ac = Math.floor(a / PLACE_ROWS);
    const bc = Math.floor(b / PLACE_ROWS);
    const ar = a - ac * PLACE_ROWS;
    const br = b - bc * PLACE_ROWS;
    return { c0: Math.min(ac, bc), c1: Math.max(ac, bc), r0: Math.min(ar, br), r1: Math.max(ar, br) };
  }
  // Short keys are read without a pattern.
  if (to.length > 15 || from.length > 15) return rangeRect(from, to);
  const pa = packedKeyPlace(from);
  const pb = packedKeyPlace(to);
  if (pa < 0 || pb < 0) return rangeRect(from, to);
  const ac = Math.floor(pa / 2 ** 32);
  const bc = Math.floor(pb / 2 ** 32);
  return { c0: Math.min(ac, bc), c1: Math.max(ac, bc), r0: Math.min(pa % 2 ** 32, pb % 2 ** 32), r1: Math.max(pa % 2 ** 32, pb % 2 ** 32) };
}

/** The entries of `list` at the positions `at`. */
function picked<T>(list: readonly T[], at: readonly number[]): T[] {
  const out: T[] = [];
  for (let i = 0; i < at.length; i++) out.push(list[at[i]]);
  return out;
}

function bind(shape: Shape, slots: readonly string[], places: readonly number[]): Compiled {
  const keys = shape.refSlots === null ? slots : picked(slots, shape.refSlots);
  const keyPlaces = shape.refSlots === null ? places : picked(places, shape.refSlots);
  let rangeRects: (Rect | null)[] | readonly never[] = EMPTY;
  let rects: Rect[] | readonly never[] = EMPTY;
  if (shape.ranges.length > 0) {
    // Ranges are numbered in text order, which is evaluation order: the lists line up.
    const byIndex: (Rect | null)[] = [];
    let found: Rect[] | null = null;
    for (let i = 0; i < shape.ranges.length; i++) {
      const r = shape.ranges[i];
      const rect = r.to === null ? null : typeof r.to === 'number' ? slotRect(slots[r.from], slots[r.to], places[r.from], places[r.to]) : rangeRect(slots[r.from], r.to);
      byIndex.push(rect);
      if (rect === null) found ??= byIndex.slice(0, -1) as Rect[];
      else found?.push(rect);
    }
    rangeRects = byIndex;
    // Without a range that names no rectangle, both lists are the same.
    rects = found ?? (byIndex as Rect[]);
  }
  return { shape, expr: shape.expr, slots, places, keys, keyPlaces, rects, rangeRects, cost: shape.cost };
}

/**
 * Tokenizes and parses a formula (the text after "="), or takes the shape of an earlier one
 * that differs from it only in the cells it names: `like` when it has that shape (as a formula
 * filled down from the cell above has), else one from `shapes`.
 */
export function compileFormula(formula: string, shapes: Map<string, Shape> | null, like: Shape | null = null): Compiled {
  const slots: string[] = [];
  const places: number[] = [];
  if (like !== null && like.text !== null) {
    // Compared rather than made: no text to build and look up when the guess is right.
    if (shapeText(formula, slots, places, like.text) === like.text) return bind(like, slots, places);
    slots.length = 0;
    places.length = 0;
  }
  const text = shapeText(formula, slots, places) as string | null;
  let shape = text === null ? undefined : shapes?.get(text);
  if (shape === undefined) {
    const tokens = tokenizeFormula(formula);
    shape = shapeOf(tokens, text);
    if (text === null) {
      // shapeText gave up at the mark with the references before it already in the lists.
      slots.length = 0;
      places.length = 0;
      for (const t of tokens) {
        if (t.kind !== 'ref') continue;
        slots.push(t.text);
        places.push(placeOf(t.text));
      }
    } else if (shapes) {
      if (shapes.size >= MAX_SHAPES) shapes.clear();
      shapes.set(text, shape);
    }
  }
  return bind(shape, slots, places);
}
