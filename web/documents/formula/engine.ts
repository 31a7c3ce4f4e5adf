import { isCanonicalKey, parseCellKey, placeOf } from '../sheet/cellKeys';
import type { Rect } from './cells';
import { ColumnIndex, type VisitCell } from './columns';
import type { Known } from './cycles';
import { DependencyGraph } from './dependencyGraph';
import { evaluateOrFail, scanRect, type CellAt, type EvalContext } from './evaluate';
import { rectId, visitAll, type FormulaNode as Node } from './formulaNode';
import { LimitExceeded } from './limits';
import { PlaceMap, placeAt } from './places';
import { RangeCache } from './rangeCache';
import { settle, type SettleHost } from './settling';
import { formulaText, isFormula, own, sheetView, type CellLookup, type CellSource } from './sheetSource';
import { compileFormula, type Compiled, type Shape } from './shapes';
import { leadingNumber, type Value } from './values';

export { isFormula, sheetView, type CellLookup, type CellSource, type SheetView } from './sheetSource';

const NO_KEYS: readonly string[] = [];

/** What a reference reads from a cell showing `text`: its leading number, else the text. */
function valueOfText(text: string): Value {
  const n = leadingNumber(text);
  return Number.isNaN(n) ? text : n;
}

/**
 * Evaluates the cells of a sheet. Each cell's text is worked out once and kept, in dependency
 * order with an explicit stack, so shared references cost nothing extra and long chains need no
 * deep recursion. A cell that is part of a reference cycle shows a different text depending on
 * the chain it is reached by; those texts are computed per chain, once each, within a work
 * limit beyond which every cell of the cycle, and every cell reading one, shows "#ERR".
 *
 * An engine made with `forCells` follows edits: `update` names the cells that changed, and only
 * what depends on them is evaluated again.
 */
export class FormulaEngine {
  private lookup: CellLookup;
  private listKeys: (() => Iterable<string>) | null;
  /** The record an engine made by `forCells` reads; null for other sources. */
  private cells: Readonly<Record<string, string>> | null = null;
  private readonly onChain: ReadonlySet<string>;
  /** Raw texts read so far; an edit forgets those of the cells it changes. */
  private readonly raws = new PlaceMap<string>();
  private readonly nodes = new PlaceMap<Node>();
  private readonly nodeOf = (key: string) => this.nodes.get(key);
  private readonly shownByText = new Map<string, string>();
  private readonly shapes = new Map<string, Shape>();
  private columns: ColumnIndex | null = null;
  /** The formula cells of the sheet by column, for a sheet that can list its keys. */
  private formulaColumns: ColumnIndex | null = null;
  /** The lists ranges read, kept between evaluations. */
  private readonly ranges = new RangeCache((key, place) => this.numberAt(key, place));
  /** Reverse edges of the nodes that exist, made for the columns edits reach. */
  private readonly graph = new DependencyGraph();

  /**
   * `path`: keys that count as already on the evaluation chain, so they read as "0".
   * The sheet must not change while the engine is in use, except through `update`.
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

  /** An engine over a sheet body's `cells`, which can follow edits through `update`. */
  static forCells(cells: Readonly<Record<string, string>>): FormulaEngine {
    const engine = new FormulaEngine(sheetView(cells));
    engine.cells = cells;
    engine.lookup = (key) => {
      // Inherited members are never texts, so a text is always the cell's own entry.
      const v: unknown = engine.cells![key];
      return typeof v === 'string' ? v : '';
    };
    engine.listKeys = () => Object.keys(engine.cells!);
    return engine;
  }

  /**
   * Moves to the next `cells` object, in which only the cells named by `changed` differ from the
   * current one. Texts that depend on them are forgotten and worked out again when asked for.
   */
  update(cells: Readonly<Record<string, string>>, changed: Iterable<string>): void {
    if (this.cells === null) throw new Error('update needs an engine made by FormulaEngine.forCells');
    const before = this.cells;
    this.cells = cells;
    this.shownByText.clear();
    const stale: string[] = [];
    // Cells whose readers read other cells now, or count other cells: those readers' nodes go.
    const reshaped: string[] = [];
    for (const key of changed) {
      this.raws.delete(key);
      const was = own(before, key) ? before[key] : '';
      const now = own(cells, key) ? cells[key] : '';
      if (was === now) continue;
      if ((was === '') !== (now === '')) {
        reshaped.push(key);
        if (now === '') this.columns?.remove(key);
        else this.columns?.add(key);
      }
      if (isFormula(was) !== isFormula(now)) {
        if (now !== '' && was !== '') reshaped.push(key);
        if (this.formulaColumns) {
          if (isFormula(now)) this.formulaColumns.add(key);
          else this.formulaColumns.remove(key);
        }
      }
      stale.push(key);
    }
    // Everything that reads them, however far removed, shows something else now.
    const reached = this.graph.dependents(stale);
    // The changed cells have other formulas (or none) now.
    const direct = new Set<string>(stale);
    for (const key of reshaped) for (const r of this.graph.readersOf(key)) direct.add(r);
    for (const key of direct) this.dropNode(key);
    for (const key of reached) {
      const n = this.nodes.get(key);
      if (n) {
        n.entry = undefined;
        n.value = undefined;
        n.cyclic = false;
        n.shown = undefined;
      }
      if (!this.graph.readsRanges) continue;
      // Ranges reach only keys spelled as they spell them.
      const p = parseCellKey(key);
      if (p && isCanonicalKey(key, p.col, p.row)) {
        this.ranges.changed(key, p.col, p.row, this.graph.rangeReadersAt(p.col, p.row), this.nodeOf);
      }
    }
  }

  /** The node being evaluated from outside any cycle, for `outsideContext`. */
  private current: Node | null = null;

  /** The context of a node evaluated from outside any cycle: its range lists are kept. */
  private readonly outsideContext: EvalContext = {
    resolve: (key) => this.seen(key),
    readRef: (cell, slot) => this.valueAt(cell.slots[slot], cell.places[slot]),
    numberAt: (key, col, row) => this.numberAt(key, placeAt(col, row)),
    eachIn: (rect, visit) => {
      const kept = this.current?.rectCells?.get(rectId(rect));
      if (kept) visitAll(kept, visit);
      // Empty cells read as "", which is no number: the keys of the index need no filtering here.
      else if (this.columns) this.columns.visit(rect, visit);
      else this.eachListed(rect, visit);
    },
    rangeList: (rect, build) => this.ranges.list(this.current!, rect, build, this.columnIndex()),
  };

  /** Evaluates `n` from outside any cycle: every cell it reads shows its entry text. */
  private evaluateOutside(n: Node): Known {
    if (n.failed) return null;
    // Evaluation reads only texts already known, so it never nests.
    this.current = n;
    try {
      return evaluateOrFail(n.compiled, this.outsideContext);
    } finally {
      this.current = null;
    }
  }

  /** What a cell with this raw text shows. */
  evaluateCell(raw: string): string {
    if (!isFormula(raw)) return raw;
    const formula = formulaText(raw);
    const known = this.shownByText.get(formula);
    if (known !== undefined) return known;
    const compiled = this.compile(formula);
    let text: Known;
    try {
      const roots = [...compiled.keys];
      for (const r of compiled.rects) this.eachListed(r, (key) => roots.push(key));
      settle(roots, this.settling);
      text = evaluateOrFail(compiled, this.context((key) => this.seen(key)));
    } catch (err) {
      if (!(err instanceof LimitExceeded)) throw err;
      text = null;
    }
    const shown = text ?? '#ERR';
    this.shownByText.set(formula, shown);
    return shown;
  }

  /** What the cell at `key` shows. */
  display(key: string): string {
    // A cell off any cycle shows its entry text; nodes exist only for formula cells.
    const place = placeOf(key);
    let n = this.nodes.get(key, place);
    if (n && n.entry !== undefined) {
      if (!n.cyclic) return n.entry ?? '#ERR';
      if (n.shown !== undefined) return n.shown;
    } else {
      const raw = this.raw(key, place);
      if (!isFormula(raw)) return raw;
      if (this.onChain.size > 0 && this.onChain.has(key)) return this.evaluateCell(raw);
      n ??= this.newNode(key, place, raw);
      this.settleNode(n);
      if (!n.cyclic) return n.entry ?? '#ERR';
    }
    // The cell itself starts the chain and is not on it, so it may read its cycle afresh.
    return (n.shown = this.evaluateOutside(n) ?? '#ERR');
  }

  private raw(key: string, place: number = placeOf(key)): string {
    let raw = this.raws.get(key, place);
    if (raw === undefined) {
      const got: unknown = this.lookup(key);
      raw = typeof got === 'string' ? got : '';
      this.raws.set(key, raw, place);
    }
    return raw;
  }

  /** Formulas that differ only in the cells they name share one parse. */
  private compile(formula: string, like: Shape | null = null): Compiled {
    return compileFormula(formula, this.shapes, like);
  }

  private isNode(key: string, place: number = placeOf(key)): boolean {
    if (this.onChain.size > 0 && this.onChain.has(key)) return false;
    // Nodes exist only for formula cells.
    return this.nodes.get(key, place) !== undefined || isFormula(this.raw(key, place));
  }

  private node(key: string): Node {
    const place = placeOf(key);
    return this.nodes.get(key, place) ?? this.newNode(key, place, this.raw(key, place));
  }

  /** The node of a formula cell that has none yet; `raw` is its text. */
  private newNode(key: string, place: number, raw: string): Node {
    // A formula filled down most likely has the shape of the one above.
    const above = place > 0 ? this.nodes.at(place - 1) : undefined;
    const compiled = this.compile(formulaText(raw), above ? above.compiled.shape : null);
    const n = this.listKeys ? this.indexedNode(key, place, compiled) : this.scannedNode(key, place, compiled);
    this.nodes.set(key, n, place);
    this.graph.add(n);
    return n;
  }

  /**
   * A node over a sheet that lists its keys: the formula cells of its ranges come from an index.
   * Without ranges its list of formula cells is made only when a walk needs it (nextOf).
   */
  private indexedNode(key: string, place: number, compiled: Compiled): Node {
    return {
      key, place, compiled, refs: compiled, live: true, entry: undefined, value: undefined, cyclic: false, shown: undefined,
      next: compiled.rects.length > 0 ? this.withRangeFormulas(this.formulaRefs(compiled), compiled.rects) : null,
      reads: -1, failed: false, rectCells: null, lists: null, stale: null,
    };
  }

  /** The formula cells the single references of `compiled` name, each once; null for none. */
  private formulaRefs(compiled: Compiled): string[] | null {
    // Most formulas read a few cells, and many none that holds a formula: no list for those.
    let next: string[] | null = null;
    const { keys, keyPlaces } = compiled;
    for (let i = 0; i < keys.length; i++) {
      const k = keys[i];
      if (this.isNode(k, keyPlaces[i]) && !next?.includes(k)) (next ??= []).push(k);
    }
    return next;
  }

  /** The formula cells `n` reads, listed when first asked for. */
  private nextOf(n: Node): readonly string[] {
    return (n.next ??= this.formulaRefs(n.compiled) ?? NO_KEYS);
  }

  /** `next` (a formula's single references to formula cells) with the formula cells of its ranges. */
  private withRangeFormulas(next: readonly string[] | null, rects: readonly Rect[]): readonly string[] {
    if (!this.formulaColumns) this.indexKeys();
    let all: Set<string> | null = null;
    const add = (k: string) => {
      if (this.onChain.size > 0 && this.onChain.has(k)) return;
      all ??= new Set(next);
      all.add(k);
    };
    for (const rect of rects) this.formulaColumns!.visit(rect, add);
    return all ? [...(all as Set<string>)] : (next ?? NO_KEYS);
  }

  /** A node over a bare lookup: its ranges' cells are looked up one by one, within the limits. */
  private scannedNode(key: string, place: number, compiled: Compiled): Node {
    const next = new Set<string>();
    const rectCells = new Map<string, readonly CellAt[]>();
    let reads = compiled.keys.length;
    let failed = false;
    for (const k of compiled.keys) if (this.isNode(k)) next.add(k);
    try {
      for (const rect of compiled.rects) {
        const id = rectId(rect);
        if (rectCells.has(id)) {
          reads += rectCells.get(id)!.length;
          continue;
        }
        const list: CellAt[] = [];
        this.eachListed(rect, (k, col, row) => list.push({ key: k, col, row }));
        rectCells.set(id, list);
        reads += list.length;
        for (const c of list) if (this.isNode(c.key)) next.add(c.key);
      }
    } catch (err) {
      if (!(err instanceof LimitExceeded)) throw err;
      failed = true;
    }
    return {
      key, place, compiled, refs: compiled, live: true, entry: undefined, value: undefined, cyclic: false, shown: undefined,
      next: [...next], reads, failed, rectCells,
      lists: null, stale: null,
    };
  }

  /** How many cells one evaluation of `n` reads. */
  private readsOf(n: Node): number {
    if (n.reads < 0) {
      let reads = n.compiled.keys.length;
      for (const rect of n.compiled.rects) this.eachListed(rect, () => reads++);
      n.reads = reads;
    }
    return n.reads;
  }

  private dropNode(key: string): void {
    const n = this.nodes.get(key);
    if (!n) return;
    this.nodes.delete(key, n.place);
    n.live = false;
    this.graph.remove(n);
  }

  /** The text a reference to `key` sees from outside any cycle through it. */
  private seen(key: string, place: number = placeOf(key)): string {
    // Nodes exist only for formula cells off the chain.
    const text = this.nodes.get(key, place)?.entry;
    if (text !== undefined) {
      // Not known: whatever reads it is not known either.
      if (text === null) throw new LimitExceeded();
      return text;
    }
    if (this.onChain.size > 0 && this.onChain.has(key)) return '0';
    const raw = this.raw(key, place);
    if (!isFormula(raw)) return raw;
    throw new LimitExceeded();
  }

  /** What a reference to `key` reads from outside any cycle through it: a number, else its text. */
  private valueAt(key: string, place: number): Value {
    const n = this.nodes.get(key, place);
    if (n !== undefined && n.entry !== undefined) {
      if (n.value !== undefined) return n.value;
      if (n.entry === null) throw new LimitExceeded();
      return (n.value = valueOfText(n.entry));
    }
    // As `seen`, without looking the node up again.
    if (this.onChain.size > 0 && this.onChain.has(key)) return 0;
    const raw = this.raw(key, place);
    if (isFormula(raw)) throw new LimitExceeded();
    return valueOfText(raw);
  }

  /** The number a range reads from `key` from outside any cycle through it; NaN for none. */
  private numberAt(key: string, place: number): number {
    const v = this.valueAt(key, place);
    return typeof v === 'number' ? v : NaN;
  }

  /** True when the entry text of `key` is worked out. */
  private known(key: string): boolean {
    return this.nodes.get(key, placeOf(key))?.entry !== undefined;
  }

  /**
   * Works out the entry text of a node that has none yet: at once in the usual case of a cell
   * whose formula cells are all known already, else through `settle`.
   */
  private settleNode(n: Node): void {
    if (n.next === null) {
      // Unlisted, so without ranges: its single references are checked where they stand.
      const { keys, keyPlaces } = n.compiled;
      for (let i = 0; i < keys.length; i++) {
        if (!this.refKnown(keys[i], keyPlaces[i], n.key)) {
          settle([n.key], this.settling);
          return;
        }
      }
      n.entry = this.evaluateOutside(n);
      return;
    }
    const next = n.next;
    for (let i = 0; i < next.length; i++) {
      if (next[i] === n.key || !this.known(next[i])) {
        settle([n.key], this.settling);
        return;
      }
    }
    n.entry = this.evaluateOutside(n);
  }

  /** True when a reference of the node `self` to `key` reads a text already worked out. */
  private refKnown(key: string, place: number, self: string): boolean {
    // A cell reading itself is on a cycle.
    if (key === self) return false;
    const m = this.nodes.get(key, place);
    // A cell without a node is known unless it holds a formula.
    return m !== undefined ? m.entry !== undefined : !this.isNode(key, place);
  }

  /** What `settle` reads of the engine. */
  private readonly settling: SettleHost = {
    known: (key) => this.known(key),
    isNode: (key) => this.isNode(key),
    node: (key) => this.node(key),
    nextOf: (n) => this.nextOf(n),
    evaluateOutside: (n) => this.evaluateOutside(n),
    seen: (key) => this.seen(key),
    eachListed: (rect, visit) => this.eachListed(rect, visit),
    readsOf: (n) => this.readsOf(n),
  };

  private context(resolve: (key: string) => string): EvalContext {
    return { resolve, eachIn: (rect, visit) => this.eachListed(rect, visit) };
  }

  /** Visits the cells of a rectangle that hold something, in list order. */
  private eachListed(rect: Rect, visit: VisitCell): void {
    const columns = this.columnIndex();
    const filled: VisitCell = (key, col, row) => {
      if (this.raw(key, placeAt(col, row)) !== '') visit(key, col, row);
    };
    if (columns) columns.visit(rect, filled);
    else scanRect(rect, filled);
  }

  /** The sheet's keys by column; null for a sheet that cannot list them. */
  private columnIndex(): ColumnIndex | null {
    if (!this.columns && this.listKeys) this.indexKeys();
    return this.columns;
  }

  /** Both indexes by column, the sheet's keys and its formula cells, in one pass over the keys. */
  private indexKeys(): void {
    this.columns ??= new ColumnIndex(this.listKeys!());
    // Every text is read here: each is kept, so that ranges do not read the record again.
    this.formulaColumns ??= this.columns.filter((k) => isFormula(this.raw(k)));
  }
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
