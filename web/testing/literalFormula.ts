// The formula rules written out a second time, as plainly as they are stated and sharing no
// code with the engine: a tokenizer, and an evaluator that computes while it parses, follows
// every reference afresh along its own chain and keeps nothing. Slow on purpose; tests compare
// the engine with it so that a fault in either shows as a difference.

type Range = { range: number[] };
type V = number | string | Range;

const isRange = (v: V | undefined): v is Range => typeof v === 'object';

const DECIMAL = /^[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$/;
const LEADING = /^[+-]?(?:Infinity|(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)/;
const SPACE = /^[\s\uFEFF\xA0]*/;

export function wholeNumber(v: V | undefined): number {
  if (v === undefined) return NaN;
  if (typeof v === 'number') return v;
  if (isRange(v)) return v.range.length === 0 ? 0 : v.range.length === 1 ? v.range[0] : NaN;
  const t = v.replace(SPACE, '').replace(/[\s\uFEFF\xA0]*$/, '');
  if (t === '') return 0;
  if (DECIMAL.test(t)) return parseFloat(t);
  if (/^[+-]?Infinity$/.test(t)) return t.startsWith('-') ? -Infinity : Infinity;
  if (/^0[xX][0-9a-fA-F]+$/.test(t)) return parseInt(t.slice(2), 16);
  if (/^0[oO][0-7]+$/.test(t)) return parseInt(t.slice(2), 8);
  if (/^0[bB][01]+$/.test(t)) return parseInt(t.slice(2), 2);
  return NaN;
}

export function prefixNumber(text: string): number {
  const m = LEADING.exec(text.replace(SPACE, ''));
  if (!m) return NaN;
  const s = m[0];
  if (s.endsWith('Infinity')) return s.startsWith('-') ? -Infinity : Infinity;
  return parseFloat(s);
}

function numText(n: number): string {
  if (Object.is(n, -0)) return '0';
  return String(n);
}

function asText(v: V): string {
  if (typeof v === 'string') return v;
  if (typeof v === 'number') return numText(v);
  return v.range.map(numText).join(',');
}

function truthy(v: V | undefined): boolean {
  if (v === undefined) return false;
  if (typeof v === 'number') return !(v === 0 || Number.isNaN(v));
  if (typeof v === 'string') return v !== '';
  return true;
}

const NAMES = ['SUM', 'AVERAGE', 'AVG', 'MIN', 'MAX', 'COUNT', 'COUNTA', 'PRODUCT', 'ROUND', 'ABS', 'IF', 'AND', 'OR', 'NOT', 'CONCAT', 'LEN', 'UPPER', 'LOWER'];

interface Tok {
  kind: string;
  text: string;
}

export function tokens(f: string): Tok[] {
  const out: Tok[] = [];
  let i = 0;
  const digit = (c: string | undefined) => c !== undefined && c >= '0' && c <= '9';
  const letter = (c: string | undefined) => c !== undefined && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
  while (i < f.length) {
    const c = f[i];
    if (c === '"') {
      let j = i + 1;
      while (j < f.length && f[j] !== '"') j++;
      out.push({ kind: 'str', text: f.slice(i + 1, j) });
      i = j + 1;
    } else if (digit(c) || c === '.') {
      let j = i;
      while (digit(f[j]) || f[j] === '.') j++;
      out.push({ kind: 'num', text: f.slice(i, j) });
      i = j;
    } else if (letter(c)) {
      let j = i;
      while (letter(f[j]) || digit(f[j])) j++;
      const word = f.slice(i, j);
      if (f[j] === '(' && NAMES.includes(word.toUpperCase())) out.push({ kind: 'func', text: word.toUpperCase() });
      else if (/^[A-Za-z]+[0-9]+$/.test(word)) out.push({ kind: 'ref', text: word.toUpperCase() });
      else out.push({ kind: 'str', text: word });
      i = j;
    } else if (c === '(' || c === ')' || c === ',' || c === ':') {
      out.push({ kind: { '(': 'lp', ')': 'rp', ',': 'comma', ':': 'colon' }[c]!, text: c });
      i++;
    } else if ('+-*/^<>='.includes(c)) {
      if ((c === '<' || c === '>') && f[i + 1] === '=') {
        out.push({ kind: 'op', text: c + '=' });
        i += 2;
      } else {
        out.push({ kind: 'op', text: c });
        i++;
      }
    } else i++;
  }
  return out;
}

function colIndex(letters: string): number {
  let n = 0;
  for (const ch of letters.toUpperCase()) n = n * 26 + ch.charCodeAt(0) - 64;
  return n - 1;
}

function colName(i: number): string {
  let s = '';
  for (let n = i + 1; n > 0; n = Math.floor((n - 1) / 26)) s = String.fromCharCode(65 + ((n - 1) % 26)) + s;
  return s;
}

export function rangeKeys(from: string, to: string): string[] {
  const a = /^([A-Za-z]+)([0-9]+)$/.exec(from);
  const b = /^([A-Za-z]+)([0-9]+)$/.exec(to);
  if (!a || !b) return [];
  const [c0, c1] = [colIndex(a[1]), colIndex(b[1])].sort((x, y) => x - y);
  const [r0, r1] = [Number(a[2]), Number(b[2])].sort((x, y) => x - y);
  const keys: string[] = [];
  for (let c = c0; c <= c1; c++) for (let r = r0; r <= r1; r++) keys.push(colName(c) + r);
  return keys;
}

function roundHalfUp(x: number): number {
  if (!Number.isFinite(x)) return x;
  const f = Math.floor(x);
  const r = x - f >= 0.5 ? f + 1 : f;
  return r === 0 ? 0 : r;
}

function gatherNumbers(args: V[]): number[] {
  const out: number[] = [];
  for (const a of args) {
    if (isRange(a)) out.push(...a.range);
    else if (typeof a === 'number') out.push(a);
    else if (!Number.isNaN(prefixNumber(a))) out.push(prefixNumber(a));
  }
  return out;
}

function call(name: string, args: V[]): V {
  const nums = () => gatherNumbers(args);
  switch (name) {
    case 'SUM':
      return nums().reduce((a, b) => a + b, 0);
    case 'AVERAGE':
    case 'AVG': {
      const n = nums();
      return n.length === 0 ? 0 : n.reduce((a, b) => a + b, 0) / n.length;
    }
    case 'MIN':
    case 'MAX': {
      const n = nums();
      if (n.length === 0) return 0;
      if (n.some(Number.isNaN)) return NaN;
      return name === 'MIN' ? Math.min(...n) : Math.max(...n);
    }
    case 'PRODUCT':
      return nums().reduce((a, b) => a * b, 1);
    case 'COUNT':
      return nums().length;
    case 'COUNTA':
      return args.reduce<number>((n, a) => n + (isRange(a) ? a.range.filter((x) => x !== 0).length : a === '' ? 0 : 1), 0);
    case 'ROUND': {
      const f = Math.pow(10, args.length > 1 ? wholeNumber(args[1]) : 0);
      return roundHalfUp(wholeNumber(args[0]) * f) / f;
    }
    case 'ABS':
      return Math.abs(wholeNumber(args[0]));
    case 'LEN':
      return args.length ? asText(args[0]).length : 0;
    case 'UPPER':
      return args.length ? asText(args[0]).toUpperCase() : '';
    case 'LOWER':
      return args.length ? asText(args[0]).toLowerCase() : '';
    case 'CONCAT':
      return args.map(asText).join('');
    case 'AND':
      return args.every(truthy) ? 1 : 0;
    case 'OR':
      return args.some(truthy) ? 1 : 0;
    case 'NOT':
      return truthy(args[0]) ? 0 : 1;
    case 'IF':
      return truthy(args[0]) ? (args.length > 1 ? args[1] : '') : args.length > 2 ? args[2] : '';
  }
  throw new Error(name);
}

/** Evaluates a formula text (after "=") as it is parsed; `resolve` gives a cell's display text. */
export function literalFormula(formula: string, resolve: (key: string) => string): string {
  const t = tokens(formula);
  let p = 0;
  const peek = () => t[p];
  const isOp = (...ops: string[]) => peek()?.kind === 'op' && ops.includes(peek()!.text);

  function comparison(): V {
    let v = additive();
    while (isOp('<', '>', '<=', '>=', '=')) {
      const op = t[p++].text;
      const w = additive();
      if (op === '=') {
        const same = (typeof v === 'number' && typeof w === 'number') || (typeof v === 'string' && typeof w === 'string');
        v = (same && v === w) || wholeNumber(v) === wholeNumber(w) ? 1 : 0;
      } else {
        const a = wholeNumber(v);
        const b = wholeNumber(w);
        const r = op === '<' ? a < b : op === '>' ? a > b : op === '<=' ? a <= b : a >= b;
        v = r ? 1 : 0;
      }
    }
    return v;
  }
  function additive(): V {
    let v = multiplicative();
    while (isOp('+', '-')) {
      const op = t[p++].text;
      const w = multiplicative();
      v = op === '+' ? wholeNumber(v) + wholeNumber(w) : wholeNumber(v) - wholeNumber(w);
    }
    return v;
  }
  function multiplicative(): V {
    let v = power();
    while (isOp('*', '/')) {
      const op = t[p++].text;
      const w = power();
      v = op === '*' ? wholeNumber(v) * wholeNumber(w) : wholeNumber(v) / wholeNumber(w);
    }
    return v;
  }
  function power(): V {
    let v = unary();
    while (isOp('^')) {
      p++;
      v = Math.pow(wholeNumber(v), wholeNumber(unary()));
    }
    return v;
  }
  function unary(): V {
    if (isOp('-')) {
      p++;
      return -wholeNumber(unary());
    }
    return primary();
  }
  function primary(): V {
    const tok = t[p];
    if (!tok) return 0;
    p++;
    switch (tok.kind) {
      case 'num':
        return prefixNumber(tok.text);
      case 'str':
        return tok.text;
      case 'ref': {
        const shown = resolve(tok.text);
        return Number.isNaN(prefixNumber(shown)) ? shown : prefixNumber(shown);
      }
      case 'lp': {
        const v = comparison();
        if (peek()?.kind === 'rp') p++;
        return v;
      }
      case 'func': {
        p++; // "("
        const args: V[] = [];
        if (peek()?.kind !== 'rp') {
          for (;;) {
            if (peek()?.kind === 'ref' && t[p + 1]?.kind === 'colon') {
              const from = t[p].text;
              p += 2;
              const far = t[p];
              if (far) p++;
              const keys = far ? rangeKeys(from, far.text) : [];
              args.push({
                range: keys.map((k) => {
                  const n = prefixNumber(resolve(k));
                  return Number.isNaN(n) ? 0 : n;
                }),
              });
            } else args.push(comparison());
            if (peek()?.kind !== 'comma') break;
            p++;
          }
        }
        if (peek()?.kind === 'rp') p++;
        return call(tok.text, args);
      }
      default:
        return 0;
    }
  }

  const v = comparison();
  if (typeof v !== 'number') return asText(v);
  if (!Number.isFinite(v)) return '#ERR';
  if (Number.isInteger(v)) return numText(v);
  return numText(roundHalfUp(v * 1e6) / 1e6);
}

/** What a cell with this raw text shows, every reference followed afresh along its own chain. */
export function literalCell(raw: string, getRaw: (key: string) => string, path: ReadonlySet<string> = new Set()): string {
  const trimmed = raw.replace(SPACE, '').replace(/[\s\uFEFF\xA0]*$/, '');
  if (!trimmed.startsWith('=')) return raw;
  return literalFormula(trimmed.slice(1), (key) => {
    if (path.has(key)) return '0';
    return literalCell(getRaw(key), getRaw, new Set([...path, key]));
  });
}
