// One formula engine per sheet editor, moved along with its body as each change is made: an
// edit of known cells is followed incrementally, anything else starts a fresh engine.
import { FormulaEngine } from '../documents/formula';

type Cells = Readonly<Record<string, string>>;

export class SheetCalc {
  private engine: FormulaEngine;
  private cells: Cells;

  constructor(cells: Cells) {
    this.engine = FormulaEngine.forCells(cells);
    this.cells = cells;
  }

  /**
   * Moves the engine to `cells` and gives it. `edit` says that `cells` is `edit.from` with only
   * `edit.keys` changed; without it, or from other cells than the engine's, it starts afresh.
   */
  moveTo(cells: Cells, edit?: { readonly from: Cells; readonly keys: readonly string[] }): FormulaEngine {
    if (cells === this.cells) return this.engine;
    if (edit && edit.from === this.cells) this.engine.update(cells, edit.keys);
    else this.engine = FormulaEngine.forCells(cells);
    this.cells = cells;
    return this.engine;
  }
}
