import { leadingNumber, RangeList, toNumber, truth, valueText, type RangeRun, type Value } from './values';

export const FUNCTION_NAMES = [
  'SUM', 'AVERAGE', 'AVG', 'MIN', 'MAX', 'COUNT', 'COUNTA', 'PRODUCT', 'ROUND',
  'ABS', 'IF', 'AND', 'OR', 'NOT', 'CONCAT', 'LEN', 'UPPER', 'LOWER',
] as const;

export type FunctionName = (typeof FUNCTION_NAMES)[number];

const NAMES: ReadonlySet<string> = new Set(FUNCTION_NAMES);

export function isFunctionName(name: string): name is FunctionName {
  return NAMES.has(name);
}

/**
 * The numbers of a call's arguments in order, with a range's empty stretches as zero runs so
 * that a sparse range is never spelled out. A text gives its leading number or nothing.
 */
function* gather(args: readonly Value[]): Generator<RangeRun> {
  for (const arg of args) {
    if (arg instanceof RangeList) yield* arg.runs();
    else if (typeof arg === 'number') yield { value: arg };
    else {
      const n = leadingNumber(arg);
      if (!Number.isNaN(n)) yield { value: n };
    }
  }
}

/** The numbers of the arguments added in order from +0, a range's zeros left out. */
function sumOf(args: readonly Value[]): number {
  let sum = 0;
  for (let i = 0; i < args.length; i++) {
    const arg = args[i];
    // Adding +0 never changes a sum that starts at +0, so a range's zeros only count. A sum
    // that is still +0 (it cannot become -0) goes on exactly as the list's own running sum.
    if (arg instanceof RangeList) {
      if (sum === 0) sum = arg.sum();
      else for (let j = 0; j < arg.count; j++) sum += arg.valueAt(j);
    } else if (typeof arg === 'number') sum += arg;
    else {
      const n = leadingNumber(arg);
      if (!Number.isNaN(n)) sum += n;
    }
  }
  return sum;
}

/** How many numbers the arguments hold, a range's zeros included. */
function countOf(args: readonly Value[]): number {
  let count = 0;
  for (const arg of args) {
    if (arg instanceof RangeList) count += arg.size;
    else if (typeof arg === 'number' || !Number.isNaN(leadingNumber(arg))) count++;
  }
  return count;
}

function extreme(args: readonly Value[], pick: (a: number, b: number) => number): number {
  let result: number | undefined;
  for (const run of gather(args)) {
    const n = 'value' in run ? run.value : 0;
    result = result === undefined ? n : pick(result, n);
  }
  return result ?? 0;
}

function product(args: readonly Value[]): number {
  let p = 1;
  // Multiplying by 0 again after the first time changes nothing (sign and NaN included).
  for (const run of gather(args)) p *= 'value' in run ? run.value : 0;
  return p;
}

function countA(args: readonly Value[]): number {
  let n = 0;
  for (const arg of args) {
    if (arg instanceof RangeList) {
      for (let i = 0; i < arg.count; i++) if (arg.valueAt(i) !== 0) n++;
    } else if (arg !== '') n++;
  }
  return n;
}

/** Applies a function of the table to its evaluated arguments. */
export function callFunction(name: FunctionName, args: readonly Value[]): Value {
  switch (name) {
    case 'SUM':
      return sumOf(args);
    case 'AVERAGE':
    case 'AVG': {
      const sum = sumOf(args);
      const count = countOf(args);
      return count === 0 ? 0 : sum / count;
    }
    case 'MIN':
      return extreme(args, Math.min);
    case 'MAX':
      return extreme(args, Math.max);
    case 'COUNT':
      return countOf(args);
    case 'COUNTA':
      return countA(args);
    case 'PRODUCT':
      return product(args);
    case 'ROUND': {
      const f = Math.pow(10, args.length > 1 ? toNumber(args[1]) : 0);
      return Math.round(toNumber(args[0]) * f) / f;
    }
    case 'ABS':
      return Math.abs(toNumber(args[0]));
    case 'IF':
      return truth(args[0]) ? (args[1] ?? '') : (args[2] ?? '');
    case 'AND':
      return args.every(truth) ? 1 : 0;
    case 'OR':
      return args.some(truth) ? 1 : 0;
    case 'NOT':
      return truth(args[0]) ? 0 : 1;
    case 'CONCAT':
      return args.map(valueText).join('');
    case 'LEN':
      return args.length > 0 ? valueText(args[0]).length : 0;
    case 'UPPER':
      return args.length > 0 ? valueText(args[0]).toUpperCase() : '';
    case 'LOWER':
      return args.length > 0 ? valueText(args[0]).toLowerCase() : '';
  }
}
