import { LimitExceeded, MAX_RANGE_TEXT } from './limits';

/** One stretch of a range list in order: a number, or a run of `zeros` zeros. */
export type RangeRun = { readonly value: number } | { readonly zeros: number };

/**
 * The numbers of a range, in list order. Stored sparsely: `size` numbers in all, of which only
 * those at `positions` are listed (ascending); every other number is 0. A huge, mostly empty
 * range therefore costs only its filled cells.
 *
 * Only the first `count` entries of `positions` and `values` belong to the list: lists of ranges
 * that extend one another share one pair of arrays that only ever grows at its end. `sums`, for
 * such lists, holds the running sums of those entries as far as they were asked for, shared the
 * same way; a list of its own (null) adds its numbers up when asked.
 */
export class RangeList {
  constructor(
    readonly size: number,
    private readonly positions: readonly number[] = [],
    private readonly values: readonly number[] = [],
    readonly count: number = values.length,
    private readonly sums: number[] | null = null,
  ) {}

  static of(numbers: readonly number[]): RangeList {
    return new RangeList(numbers.length, numbers.map((_, i) => i), numbers);
  }

  /** The same list with the number at `position` replaced by what a cell reading `n` gives. */
  with(position: number, n: number): RangeList {
    const stored = !Number.isNaN(n) && !Object.is(n, 0);
    let lo = 0;
    let hi = this.count;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.positions[mid] < position) lo = mid + 1;
      else hi = mid;
    }
    const present = lo < this.count && this.positions[lo] === position;
    if (!present && !stored) return this;
    const positions = this.positions.slice(0, this.count);
    const values = this.values.slice(0, this.count);
    if (present && stored) values[lo] = n;
    else if (present) {
      positions.splice(lo, 1);
      values.splice(lo, 1);
    } else {
      positions.splice(lo, 0, position);
      values.splice(lo, 0, n);
    }
    return new RangeList(this.size, positions, values);
  }

  /** The `i`th listed number (not 0), for `i` below `count`. */
  valueAt(i: number): number {
    return this.values[i];
  }

  /** The listed numbers added in order, starting from +0: exactly what a loop over them gives. */
  sum(): number {
    const { sums, values, count } = this;
    if (sums === null) {
      let acc = 0;
      for (let i = 0; i < count; i++) acc += values[i];
      return acc;
    }
    let i = sums.length;
    if (i < count) {
      let acc = i === 0 ? 0 : sums[i - 1];
      for (; i < count; i++) sums.push((acc += values[i]));
    }
    return count === 0 ? 0 : sums[count - 1];
  }

  *runs(): Generator<RangeRun> {
    let next = 0;
    for (let i = 0; i < this.count; i++) {
      const gap = this.positions[i] - next;
      if (gap > 0) yield { zeros: gap };
      yield { value: this.values[i] };
      next = this.positions[i] + 1;
    }
    if (this.size > next) yield { zeros: this.size - next };
  }

  /** The numbers as text joined by ","; too large a list is over the limit. */
  text(): string {
    if (this.size > MAX_RANGE_TEXT) throw new LimitExceeded();
    const parts: string[] = [];
    for (const run of this.runs()) {
      if ('value' in run) parts.push(numberText(run.value));
      else for (let i = 0; i < run.zeros; i++) parts.push('0');
    }
    return parts.join(',');
  }
}

/** A formula value: a number (NaN and the infinities included), a text or a range list. */
export type Value = number | string | RangeList;

/** Whole-text conversion: "" is 0, decimal, Infinity and unsigned 0x/0o/0b literals, else NaN. */
export function toNumber(value: Value | undefined): number {
  if (value === undefined) return NaN;
  if (typeof value === 'number') return value;
  if (typeof value === 'string') return Number(value);
  if (value.size === 0) return 0;
  if (value.size === 1) return value.count > 0 ? value.valueAt(0) : 0;
  return NaN;
}

/** Prefix reading: the longest leading decimal literal (or signed Infinity) after white space. */
export function leadingNumber(text: string): number {
  return parseFloat(text);
}

/** Shortest text that reads back as the same number; exponent form from 1e21 and below 1e-6. */
export function numberText(n: number): string {
  return String(n);
}

export function valueText(value: Value): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return numberText(value);
  return value.text();
}

export function truth(value: Value | undefined): boolean {
  if (value === undefined) return false;
  if (typeof value === 'number') return value !== 0 && !Number.isNaN(value);
  if (typeof value === 'string') return value !== '';
  return true;
}

/** What a formula's value shows: "#ERR" for a non-finite number, fractions to 6 decimals. */
export function resultText(value: Value): string {
  if (typeof value !== 'number') return valueText(value);
  if (!Number.isFinite(value)) return '#ERR';
  if (Number.isInteger(value)) return numberText(value);
  return numberText(Math.round(value * 1e6) / 1e6);
}
