// One formula engine per sheet editor, moved along from one `cells` object to the next: an
// edit of known cells is followed incrementally, anything else starts a fresh engine.
import { FormulaEngine } from '../documents/formula';

type Cells = Readonly<Record<string, string>>;

export class SheetCalc {
  private engine: FormulaEngine | null = null;
  private cells: Cells | null = null;
  private readonly edits = new WeakMap<Cells, { from: Cells; keys: readonly string[] }>();

  /** Notes that `to` is `from` with only `keys` changed. */
  recordEdit(from: Cells, to: Cells, keys: readonly string[]): void {
    this.edits.set(to, { from, keys });
  }

  /** The engine for this very `cells` object. */
  at(cells: Cells): FormulaEngine {
    if (this.engine && cells === this.cells) return this.engine;
    const edit = this.edits.get(cells);
    if (this.engine && edit && edit.from === this.cells) this.engine.update(cells, edit.keys);
    else this.engine = FormulaEngine.forCells(cells);
    this.cells = cells;
    return this.engine;
  }
}
