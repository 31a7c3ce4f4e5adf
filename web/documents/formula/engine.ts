import { isCanonicalKey, parseCellKey, type Rect } from './cells';
import { formulaReferences, visitComponents } from './dependencies';
import { evaluateParsed, scanRect, type CellAt, type EvalContext } from './evaluate';
import { LimitExceeded, MAX_CYCLE_WORK } from './limits';
import { parseFormula, type Expr } from './parser';
import { tokenizeFormula } from './tokenizer';

/** A cell's raw text by key; "" for a key without an entry. */
export type CellLookup = (key: string) => string;

/** A sheet that can also list its keys, so that ranges visit only the cells that exist. */
export interface SheetView {
  getRaw(key: string): string;
  keys(): Iterable<string>;
}

export type CellSource = CellLookup | SheetView;

/** A view over a sheet body's `cells` map. */
export function sheetView(cells: Readonly<Record<string, string>>): SheetView {
  return {
    getRaw: (key) => (Object.prototype.hasOwnProperty.call(cells, key) ? cells[key] : ''),
    keys: () => Object.keys(cells),
  };
}

/** True when `raw` is a text that, trimmed, begins with "=". */
export function isFormula(raw: unknown): raw is string {
  return typeof raw === 'string' && raw.trim().startsWith('=');
}

interface Compiled {
  readonly expr: Expr | null;
  readonly keys: readonly string[];
  readonly rects: readonly Rect[];
  readonly cost: number;
}

interface Node {
  readonly compiled: Compiled;
  /** Formula cells this one reads (single references and the filled cells of its ranges). */
  readonly next: readonly string[];
  /** How many cells one evaluation reads, the filled cells of its ranges included. */
  readonly reads: number;
  /** Set when finding the cells of a range was already over the limits. */
  readonly failed: boolean;
}

/**
 * Evaluates the cells of one unchanging sheet. Each cell's text is worked out once and kept, in
 * dependency order with an explicit stack, so shared references cost nothing extra and long
 * chains need no deep recursion. A cell that is part of a reference cycle shows a different
 * text depending on the chain it is reached by; those texts are computed per chain, once each,
 * within a work limit beyond which the whole cycle shows "#ERR".
 */
export class FormulaEngine {
  private readonly lookup: CellLookup;
  private readonly listKeys: (() => Iterable<string>) | null;
  private readonly onChain: ReadonlySet<string>;
  private readonly raws = new Map<string, string>();
  private readonly compiledByText = new Map<string, Compiled>();
  private readonly nodes = new Map<string, Node>();
  /** A formula cell's text as seen from any cell outside its cycle (or from anywhere, if none). */
  private readonly entry = new Map<string, string>();
  private readonly shown = new Map<string, string>();
  private readonly rectCells = new Map<string, readonly CellAt[]>();
  private columns: { cols: number[]; rows: Map<number, { row: number; key: string }[]> } | null = null;

  /**
   * `path`: keys that count as already on the evaluation chain, so they read as "0".
   * The sheet must not change while the engine is in use; make a new one after an edit.
   */
  constructor(source: CellSource, path: Iterable<string> = []) {
    if (typeof source === 'function') {
      this.lookup = source;
      this.listKeys = null;
    } else {
      this.lookup = (key) => source.getRaw(key);
      this.listKeys = () => source.keys();
    }
    this.onChain = new Set(path);
  }

  /** What a cell with this raw text shows. */
  evaluateCell(raw: string): string {
    if (!isFormula(raw)) return raw;
    const formula = raw.trim().slice(1);
    const known = this.shown.get(formula);
    if (known !== undefined) return known;
    const compiled = this.compile(formula);
    let text: string;
    try {
      const roots = [...compiled.keys, ...compiled.rects.flatMap((r) => this.cellsIn(r).map((c) => c.key))];
      this.settle(roots);
      text = evaluateParsed(compiled.expr, this.context((key) => this.seen(key)));
    } catch (err) {
      if (!(err instanceof LimitExceeded)) throw err;
      text = '#ERR';
    }
    this.shown.set(formula, text);
    return text;
  }

  /** What the cell at `key` shows. */
  display(key: string): string {
    return this.evaluateCell(this.raw(key));
  }

  private raw(key: string): string {
    let raw = this.raws.get(key);
    if (raw === undefined) {
      const got: unknown = this.lookup(key);
      raw = typeof got === 'string' ? got : '';
      this.raws.set(key, raw);
    }
    return raw;
  }

  private compile(formula: string): Compiled {
    let c = this.compiledByText.get(formula);
    if (!c) {
      const tokens = tokenizeFormula(formula);
      const expr = parseFormula(tokens);
      c = { expr, ...formulaReferences(expr), cost: tokens.length + 1 };
      this.compiledByText.set(formula, c);
    }
    return c;
  }

  private isNode(key: string): boolean {
    return !this.onChain.has(key) && isFormula(this.raw(key));
  }

  private node(key: string): Node {
    let n = this.nodes.get(key);
    if (!n) {
      const compiled = this.compile(this.raw(key).trim().slice(1));
      let next: string[] = [];
      let reads = 0;
      let failed = false;
      try {
        const read = [...compiled.keys];
        for (const rect of compiled.rects) for (const c of this.cellsIn(rect)) read.push(c.key);
        next = [...new Set(read)].filter((k) => this.isNode(k));
        reads = read.length;
      } catch (err) {
        if (!(err instanceof LimitExceeded)) throw err;
        failed = true;
      }
      n = { compiled, next, reads, failed };
      this.nodes.set(key, n);
    }
    return n;
  }

  /** The text a reference to `key` sees from outside any cycle through it. */
  private seen(key: string): string {
    if (this.onChain.has(key)) return '0';
    const raw = this.raw(key);
    if (!isFormula(raw)) return raw;
    return this.entry.get(key)!;
  }

  /** Works out the entry text of every formula cell reachable from `roots`. */
  private settle(roots: readonly string[]): void {
    visitComponents(
      roots.filter((k) => this.isNode(k)),
      (k) => this.node(k).next,
      (k) => this.entry.has(k),
      (component) => {
        const only = component[0];
        if (component.length === 1 && !this.node(only).next.includes(only)) {
          const n = this.node(only);
          this.entry.set(only, n.failed ? '#ERR' : evaluateParsed(n.compiled.expr, this.context((k) => this.seen(k))));
        } else this.settleCycle(component);
      },
    );
  }

  /**
   * A cycle's cells: a cell's text depends on which cells of its own cycle are already on the
   * chain, so values are kept per (cell, cells on the chain) and computed bottom-up.
   */
  private settleCycle(members: readonly string[]): void {
    const at = new Map(members.map((k, i) => [k, i]));
    const words = Math.ceil(members.length / 16);
    const stateKey = (i: number, chain: Uint16Array) => i + ':' + String.fromCharCode(...chain);
    const has = (chain: Uint16Array, i: number) => (chain[i >> 4] & (1 << (i & 15))) !== 0;
    const withMember = (chain: Uint16Array, i: number) => {
      const c = chain.slice();
      c[i >> 4] |= 1 << (i & 15);
      return c;
    };
    const memo = new Map<string, string>();
    let work = 0;
    try {
      // Every member costs at least one state of `words` words: a cycle this long cannot fit.
      if (members.length * (words + 1) > MAX_CYCLE_WORK) throw new LimitExceeded();
      for (let start = 0; start < members.length; start++) {
        const first = withMember(new Uint16Array(words), start);
        const stack: { i: number; chain: Uint16Array; key: string; ready: boolean }[] = [
          { i: start, chain: first, key: stateKey(start, first), ready: false },
        ];
        while (stack.length > 0) {
          const f = stack[stack.length - 1];
          if (memo.has(f.key)) {
            stack.pop();
            continue;
          }
          const n = this.node(members[f.i]);
          if (!f.ready) {
            f.ready = true;
            for (const k of n.next) {
              const j = at.get(k);
              if (j === undefined || has(f.chain, j)) continue;
              const chain = withMember(f.chain, j);
              const key = stateKey(j, chain);
              if (!memo.has(key)) stack.push({ i: j, chain, key, ready: false });
            }
            continue;
          }
          work += n.compiled.cost + n.reads * (words + 1) + words;
          if (work > MAX_CYCLE_WORK) throw new LimitExceeded();
          const resolve = (k: string): string => {
            const j = at.get(k);
            if (j === undefined || this.onChain.has(k)) return this.seen(k);
            if (has(f.chain, j)) return '0';
            return memo.get(stateKey(j, withMember(f.chain, j)))!;
          };
          memo.set(f.key, n.failed ? '#ERR' : evaluateParsed(n.compiled.expr, this.context(resolve)));
          stack.pop();
        }
        this.entry.set(members[start], memo.get(stateKey(start, first))!);
      }
    } catch (err) {
      if (!(err instanceof LimitExceeded)) throw err;
      for (const k of members) this.entry.set(k, '#ERR');
    }
  }

  private context(resolve: (key: string) => string): EvalContext {
    return { resolve, cellsIn: (rect) => this.cellsIn(rect) };
  }

  /** The cells of a rectangle that hold something, in list order. */
  private cellsIn(rect: Rect): readonly CellAt[] {
    const id = `${rect.c0}:${rect.r0}:${rect.c1}:${rect.r1}`;
    let cells = this.rectCells.get(id);
    if (!cells) {
      cells = this.listKeys ? this.indexedCells(rect) : scanRect(rect).filter((c) => this.raw(c.key) !== '');
      this.rectCells.set(id, cells);
    }
    return cells;
  }

  private indexedCells(rect: Rect): CellAt[] {
    if (!this.columns) {
      const rows = new Map<number, { row: number; key: string }[]>();
      for (const key of this.listKeys!()) {
        const p = parseCellKey(key);
        // Only keys spelled the way a range spells them can be reached through one.
        if (!p || !isCanonicalKey(key, p.col, p.row)) continue;
        let list = rows.get(p.col);
        if (!list) rows.set(p.col, (list = []));
        list.push({ row: p.row, key });
      }
      for (const list of rows.values()) list.sort((a, b) => a.row - b.row);
      this.columns = { cols: [...rows.keys()].sort((a, b) => a - b), rows };
    }
    const { cols, rows } = this.columns;
    const out: CellAt[] = [];
    for (let i = lowerBound(cols, rect.c0, (c) => c); i < cols.length && cols[i] <= rect.c1; i++) {
      const list = rows.get(cols[i])!;
      for (let j = lowerBound(list, rect.r0, (e) => e.row); j < list.length && list[j].row <= rect.r1; j++) {
        if (this.raw(list[j].key) !== '') out.push({ key: list[j].key, col: cols[i], row: list[j].row });
      }
    }
    return out;
  }
}

function lowerBound<T>(list: readonly T[], target: number, of: (item: T) => number): number {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (of(list[mid]) < target) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * The display text of a cell's raw text. A formula (trimmed, starting with "=") is evaluated;
 * referenced cells are read through `source` and evaluated the same way; a key in `path`, or
 * already on the chain of references, reads as "0". Any other raw text is returned unchanged.
 * Pass a `SheetView` rather than a bare lookup so that ranges skip cells that do not exist.
 */
export function evaluateCell(raw: string, source: CellSource, path: Iterable<string> = []): string {
  if (!isFormula(raw)) return raw;
  return new FormulaEngine(source, path).evaluateCell(raw);
}
