import { isFunctionName, type FunctionName } from './functions';
import { MAX_NESTING } from './limits';
import type { Token } from './tokenizer';
import { leadingNumber } from './values';

export type BinaryOp = '+' | '-' | '*' | '/' | '^' | '<' | '>' | '<=' | '>=' | '=';

/**
 * A parsed formula. Operators of one precedence level form a `chain` folded from the left,
 * so long sums such as 1+1+…+1 never nest deeply.
 */
export type Expr =
  | { readonly kind: 'num'; readonly value: number }
  | { readonly kind: 'str'; readonly value: string }
  | { readonly kind: 'ref'; readonly slot: number }
  | { readonly kind: 'neg'; readonly operand: Expr }
  | { readonly kind: 'chain'; readonly first: Expr; readonly rest: readonly (readonly [BinaryOp, Expr])[] }
  | { readonly kind: 'call'; readonly name: FunctionName; readonly args: readonly Arg[] };

/**
 * A call argument: an expression, or a range. A reference is the number of its cell key among
 * the formula's references in text order (its slot), so that formulas which differ only in the
 * cells they name share one tree. A range's far corner is a slot, another token's text, or null
 * when nothing followed the colon; `index` numbers the formula's ranges in text order.
 */
export type Arg = Expr | RangeArg;

export interface RangeArg {
  readonly kind: 'range';
  readonly index: number;
  readonly from: number;
  readonly to: number | string | null;
}

const ZERO: Expr = { kind: 'num', value: 0 };

const LEVELS: readonly (readonly string[])[] = [
  ['<', '>', '<=', '>=', '='],
  ['+', '-'],
  ['*', '/'],
  ['^'],
];

class TooDeep extends Error {}

class Parser {
  private pos = 0;
  private depth = 0;
  private ranges = 0;
  /** For each token, how many references come before it. */
  private readonly slots: Int32Array;

  constructor(private readonly tokens: readonly Token[]) {
    this.slots = new Int32Array(tokens.length);
    let refs = 0;
    for (let i = 0; i < tokens.length; i++) {
      this.slots[i] = refs;
      if (tokens[i].kind === 'ref') refs++;
    }
  }

  private peek(offset = 0): Token | undefined {
    return this.tokens[this.pos + offset];
  }

  /** Comparison, additive, multiplicative and power levels; every one left-associative. */
  level(n: number): Expr {
    const first = this.operand(n);
    // Most operands have no operator at most levels: nothing is allocated for those.
    let rest: [BinaryOp, Expr][] | null = null;
    for (let t = this.peek(); t && t.kind === 'op' && LEVELS[n].includes(t.text); t = this.peek()) {
      this.pos++;
      (rest ??= []).push([t.text as BinaryOp, this.operand(n)]);
    }
    return rest === null ? first : { kind: 'chain', first, rest };
  }

  private operand(n: number): Expr {
    return n + 1 < LEVELS.length ? this.level(n + 1) : this.unary();
  }

  private unary(): Expr {
    // Every nested construct passes through here once per level: the guard sits here.
    if (++this.depth > MAX_NESTING) throw new TooDeep();
    const t = this.peek();
    let e: Expr;
    if (t && t.kind === 'op' && t.text === '-') {
      this.pos++;
      e = { kind: 'neg', operand: this.unary() };
    } else e = this.primary();
    this.depth--;
    return e;
  }

  private primary(): Expr {
    const t = this.peek();
    if (!t) return ZERO;
    this.pos++;
    switch (t.kind) {
      case 'num':
        return { kind: 'num', value: leadingNumber(t.text) };
      case 'str':
        return { kind: 'str', value: t.text };
      case 'ref':
        return { kind: 'ref', slot: this.slots[this.pos - 1] };
      case 'lp': {
        const e = this.level(0);
        if (this.peek()?.kind === 'rp') this.pos++;
        return e;
      }
      case 'func':
        return this.call(t.text);
      default:
        // A stray ")", ",", ":" or operator stands for 0.
        return ZERO;
    }
  }

  private call(name: string): Expr {
    if (!isFunctionName(name)) throw new Error(`not a function: ${name}`);
    this.pos++; // the "(" that made the word a function name
    const args: Arg[] = [];
    if (this.peek()?.kind !== 'rp') {
      for (;;) {
        args.push(this.argument());
        if (this.peek()?.kind !== 'comma') break;
        this.pos++;
      }
    }
    if (this.peek()?.kind === 'rp') this.pos++;
    return { kind: 'call', name, args };
  }

  private argument(): Arg {
    const t = this.peek();
    if (t?.kind === 'ref' && this.peek(1)?.kind === 'colon') {
      const from = this.slots[this.pos];
      this.pos += 2;
      const far = this.peek();
      const to = !far ? null : far.kind === 'ref' ? this.slots[this.pos] : far.text;
      if (far) this.pos++;
      return { kind: 'range', index: this.ranges++, from, to };
    }
    return this.level(0);
  }
}

/**
 * Parses a token list into one comparison; tokens left over after it are ignored. Null when
 * the formula nests deeper than the engine allows, which the cell shows as "#ERR".
 */
export function parseFormula(tokens: readonly Token[]): Expr | null {
  try {
    return new Parser(tokens).level(0);
  } catch (e) {
    if (e instanceof TooDeep) return null;
    throw e;
  }
}
