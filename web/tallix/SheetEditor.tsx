// The surface that edits one Tallix sheet in a tab: the bar of actions, the formula bar and
// the grid. It keeps a working copy of the title and body; every change builds a new body and
// starts the save wait.
import { useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { DocumentKinds } from '../documents/model';
import { sheetPresets } from '../documents/presets';
import { sheetEvaluator } from '../documents/sheetExports';
import type { FormulaEngine } from '../documents/formula';
import type { CellFormat, Document, SheetBody } from '../documents/types';
import { gridKey } from '../documents/sheet/cellKeys';
import { mayTakeMountFocus } from '../editor-kit/focus';
import { useSaveCycle } from '../editor-kit/useSaveCycle';
import { refuseEdit } from '../editor-kit/refuseEdit';
import type { SheetActions } from './actions';
import { patchFormat } from './format';
import { Grid, type GripKind } from './Grid';
import * as ops from './ops';
import { ChartPanel } from './ChartPanel';
import { SheetRibbon } from './SheetRibbon';
import { SheetCalc } from './sheetCalc';
import { useStore } from '../editor-kit/store';
import { formatOf, MIN_COL_WIDTH, MIN_ROW_HEIGHT, openSheetBody, rawOf, savedSheetBody } from './sheetBody';
import { documentShareServices, type SheetShareServices } from './share';
import './SheetEditor.css';

export const UNTITLED_SPREADSHEET = 'Untitled spreadsheet';

export interface SheetEditorProps {
  doc: Document;
  onBack: () => void;
  onOpenDoc?: (doc: Document) => void;
  /** The exports to share through; the documents subsystem's by default. */
  share?: SheetShareServices | null;
}

interface Editing {
  readonly cell: ops.CellPos;
  readonly text: string;
  /** The cell's input takes the focus unless the edit began in the formula bar. */
  readonly inCell: boolean;
  readonly caretAtEnd: boolean;
}

/** What the editor shows and edits; the body and the formula engine moved to it change together. */
interface SheetState {
  readonly body: SheetBody;
  readonly engine: FormulaEngine;
  readonly active: ops.CellPos;
  readonly editing: Editing | null;
}

interface Drag {
  readonly kind: GripKind;
  readonly index: number;
  readonly start: number;
  readonly from: number;
  moved: number | null;
  frame: number;
}

const presetOf = (key: unknown) => sheetPresets.find((p) => p.key === key) ?? sheetPresets[0];

export function SheetEditor({ doc, onBack, onOpenDoc, share = documentShareServices() }: SheetEditorProps) {
  const [opening] = useState(() => ({
    body: openSheetBody(doc.body),
    title: typeof doc.title === 'string' && doc.title !== '' ? doc.title : UNTITLED_SPREADSHEET,
    preset: presetOf(doc.preset ?? 'spreadsheet'),
  }));
  const [calc] = useState(() => new SheetCalc(opening.body.cells));
  const [state, sheet] = useStore<SheetState>(() => ({
    body: opening.body,
    engine: calc.moveTo(opening.body.cells),
    active: { col: 0, row: 0 },
    editing: null,
  }));
  const { body, engine, active, editing } = state;
  const [chartOpen, setChartOpen] = useState(false);
  const gridRef = useRef<HTMLDivElement>(null);
  const leaving = useRef(false);
  const hasHeader = opening.preset.headers.length > 0;

  const { cycle, status, title, setTitle } = useSaveCycle({
    doc,
    untitledTitle: UNTITLED_SPREADSHEET,
    extension: DocumentKinds.tallix.extension,
    noun: DocumentKinds.tallix.noun,
    watchTitleWithoutPath: false,
    initialTitle: opening.title,
    snapshot: () => ({ body: savedSheetBody(sheet.get().body) }),
  });

  /** `edited`: the cells of the body before that are the only ones changed in `next`. */
  const setBody = (next: SheetBody, edited?: { from: SheetBody['cells']; keys: readonly string[] }) =>
    sheet.set({ body: next, engine: calc.moveTo(next.cells, edited) });
  const setActive = (pos: ops.CellPos) => sheet.set({ active: pos });
  const setEditing = (next: Editing | null) => sheet.set({ editing: next });
  const focusGrid = () => gridRef.current?.focus({ preventScroll: true });

  // A sheet takes the keys as soon as it opens, as the text editors do: before any other
  // script sees the grid, so a field focused right after the opening keeps its focus.
  useLayoutEffect(() => {
    if (mayTakeMountFocus(gridRef.current)) focusGrid();
  }, []);

  /** Replaces the body after a change and starts the save wait. */
  const change = (next: SheetBody, edited?: { from: SheetBody['cells']; keys: readonly string[] }) => {
    setBody(next, edited);
    cycle.scheduleSave();
  };

  // The filled cells of one cells record, counted once and carried from edit to edit.
  const filled = useRef<{ cells: object; count: number } | null>(null);
  const filledOf = (cells: SheetBody['cells']) => {
    if (filled.current?.cells !== cells) filled.current = { cells, count: Object.keys(cells).length };
    return filled.current.count;
  };

  const setCell = (pos: ops.CellPos, text: string) => {
    const prev = sheet.get().body;
    const key = gridKey(pos.col, pos.row);
    const refused = ops.cellEditRefusal(prev.cells, key, text, () => filledOf(prev.cells));
    if (refused) {
      refuseEdit(refused);
      return;
    }
    const cells = { ...prev.cells };
    const had = Object.hasOwn(cells, key);
    if (text === '') delete cells[key];
    else cells[key] = text;
    if (filled.current?.cells === prev.cells) filled.current = { cells, count: filled.current.count + Number(text !== '') - Number(had) };
    change({ ...prev, cells }, { from: prev.cells, keys: [key] });
  };

  const move = (dc: number, dr: number) => {
    const a = sheet.get().active;
    setActive(ops.clampPos({ col: a.col + dc, row: a.row + dr }, sheet.get().body));
  };

  const startEdit = (pos: ops.CellPos, initial?: string) => {
    setEditing({
      cell: pos,
      text: initial ?? rawOf(sheet.get().body, gridKey(pos.col, pos.row)),
      inCell: true,
      caretAtEnd: initial !== undefined,
    });
  };

  const commitEdit = (moveBy?: [number, number]) => {
    const e = sheet.get().editing;
    if (e) {
      setEditing(null);
      setCell(e.cell, e.text);
    }
    if (moveBy) move(moveBy[0], moveBy[1]);
    focusGrid();
  };

  const cancelEdit = () => {
    setEditing(null);
    focusGrid();
  };

  const onGridKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (sheet.get().editing || event.target !== event.currentTarget) return;
    const { key, shiftKey, ctrlKey, altKey, metaKey } = event;
    const run = (f: () => void) => {
      event.preventDefault();
      f();
    };
    if (key === 'ArrowRight' || (key === 'Tab' && !shiftKey)) run(() => move(1, 0));
    else if (key === 'ArrowLeft' || (key === 'Tab' && shiftKey)) run(() => move(-1, 0));
    else if (key === 'ArrowDown' || key === 'Enter') run(() => move(0, 1));
    else if (key === 'ArrowUp') run(() => move(0, -1));
    else if (key === 'Backspace' || key === 'Delete') run(() => setCell(sheet.get().active, ''));
    else if (key === 'F2') run(() => startEdit(sheet.get().active));
    else if ([...key].length === 1 && !ctrlKey && !altKey && !metaKey) run(() => startEdit(sheet.get().active, key));
  };

  const onEditKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      commitEdit([0, 1]);
    } else if (event.key === 'Tab') {
      event.preventDefault();
      commitEdit([1, 0]);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      cancelEdit();
    }
  };

  // Presses inside the cell being edited are the input's own: they place its caret or select a word.
  const inEditedCell = (pos: ops.CellPos) => {
    const e = sheet.get().editing;
    return !!e && e.inCell && e.cell.col === pos.col && e.cell.row === pos.row;
  };
  const onCellDown = (pos: ops.CellPos) => {
    if (!inEditedCell(pos)) setActive(pos);
  };

  // The formula bar: typing makes the active cell the editing cell without moving the focus.
  const barText = editing && editing.cell.col === active.col && editing.cell.row === active.row
    ? editing.text
    : rawOf(body, gridKey(active.col, active.row));
  const onBarText = (text: string) => {
    const e = sheet.get().editing;
    const a = sheet.get().active;
    if (e && e.cell.col === a.col && e.cell.row === a.row) setEditing({ ...e, text });
    else setEditing({ cell: a, text, inCell: false, caretAtEnd: true });
  };
  const onBarKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    commitEdit([0, 1]);
  };
  const onBarBlur = () => {
    if (sheet.get().editing?.inCell === false) commitEdit();
  };

  // Resizing: each step goes into the body at once (one per frame); the release saves once.
  const onGripDown = (kind: GripKind, index: number, event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const b = sheet.get().body;
    const drag: Drag = {
      kind,
      index,
      start: kind === 'col' ? event.clientX : event.clientY,
      from: kind === 'col' ? b.colWidths[index] : b.rowHeights[index],
      moved: null,
      frame: 0,
    };
    const apply = () => {
      drag.frame = 0;
      if (drag.moved === null) return;
      const now = sheet.get().body;
      const size = Math.max(kind === 'col' ? MIN_COL_WIDTH : MIN_ROW_HEIGHT, drag.from + drag.moved);
      if (kind === 'col') {
        const colWidths = [...now.colWidths];
        colWidths[index] = size;
        setBody({ ...now, colWidths });
      } else {
        const rowHeights = [...now.rowHeights];
        rowHeights[index] = size;
        setBody({ ...now, rowHeights });
      }
    };
    const onMove = (e: globalThis.MouseEvent) => {
      drag.moved = (kind === 'col' ? e.clientX : e.clientY) - drag.start;
      if (drag.frame === 0) drag.frame = requestAnimationFrame(apply);
    };
    const onUp = (e: globalThis.MouseEvent) => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
      if (drag.frame !== 0) cancelAnimationFrame(drag.frame);
      drag.moved = (kind === 'col' ? e.clientX : e.clientY) - drag.start;
      apply();
      cycle.scheduleSave();
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
  };

  // Operations on the working body. The active cell stays where it is unless the grid shrank
  // under it: it is then kept inside.
  const operate = (next: SheetBody | null) => {
    if (!next) return;
    change(next);
    const kept = ops.clampPos(sheet.get().active, next);
    if (kept !== sheet.get().active) setActive(kept);
  };

  // A row or column more at the sheet's limits is refused aloud, the sheet as it was.
  const grow = (along: 'rows' | 'cols', next: () => SheetBody) => {
    const refused = ops.growthRefusal(sheet.get().body, along);
    if (refused) refuseEdit(refused);
    else operate(next());
  };

  const sheetTitle = () => title;
  const actions: SheetActions = {
    back: () => {
      if (leaving.current) return;
      leaving.current = true;
      void cycle.back(onBack);
    },
    saveAs: () => void cycle.saveAs(),
    exportCsv: () => {
      if (!share) return;
      void share
        .exportToFile(sheetTitle() || 'spreadsheet', 'csv', 'CSV', share.sheetToCsv(sheet.get().body, sheetEvaluator))
        .catch(() => undefined);
    },
    ...(onOpenDoc && share
      ? {
          sendToLettra: () => {
            const name = sheetTitle() || 'Spreadsheet';
            onOpenDoc(share.newLettraDocument(name, share.sheetToHtml(sheet.get().body, name, sheetEvaluator)));
          },
        }
      : {}),
    cloudSync: () => cycle.cloudSync(),
    addRow: () => grow('rows', () => ops.addRow(sheet.get().body)),
    addCol: () => grow('cols', () => ops.addCol(sheet.get().body)),
    insertRowAbove: () => grow('rows', () => ops.insertRowAbove(sheet.get().body, sheet.get().active.row)),
    insertColLeft: () => grow('cols', () => ops.insertColLeft(sheet.get().body, sheet.get().active.col)),
    deleteRow: () => operate(ops.deleteRow(sheet.get().body, sheet.get().active.row)),
    deleteCol: () => operate(ops.deleteCol(sheet.get().body, sheet.get().active.col)),
    sortCol: (dir) => operate(ops.sortCol(sheet.get().body, sheet.get().active.col, dir, hasHeader)),
    openChart: () => setChartOpen(true),
    selectionFmt: formatOf(body, gridKey(active.col, active.row)),
    patchFmt: (patch: Partial<Record<keyof CellFormat, unknown>>) => {
      const a = sheet.get().active;
      change(patchFormat(sheet.get().body, gridKey(a.col, a.row), patch));
    },
    selectionRef: gridKey(active.col, active.row),
  };
  return (
    <div className="editor sheet-editor">
      <SheetRibbon title={title} onTitleChange={setTitle} presetLabel={opening.preset.label} status={status} actions={actions} />
      <div className="dg-fx">
        <span className="dg-fxref">{actions.selectionRef}</span>
        <span className="dg-fxsym">ƒx</span>
        <input
          className="dg-fxin"
          value={barText}
          placeholder="Type a value or =formula"
          spellCheck={false}
          onChange={(e) => onBarText(e.target.value)}
          onKeyDown={onBarKey}
          onBlur={onBarBlur}
        />
      </div>
      <Grid
        body={body}
        engine={engine}
        active={active}
        editing={editing?.cell ?? null}
        editText={editing?.text ?? ''}
        editTakesFocus={editing?.inCell ?? false}
        editCaretAtEnd={editing?.caretAtEnd ?? false}
        hasHeader={hasHeader}
        gridRef={gridRef}
        onGridKey={onGridKey}
        onCellDown={onCellDown}
        onCellDoubleClick={(pos) => {
          if (!inEditedCell(pos)) startEdit(pos);
        }}
        onEditText={(text) => {
          const e = sheet.get().editing;
          if (e) setEditing({ ...e, text });
        }}
        onEditKey={onEditKey}
        onEditBlur={() => {
          if (sheet.get().editing?.inCell) commitEdit();
        }}
        onGripDown={onGripDown}
      />
      {chartOpen && <ChartPanel body={body} anchorCol={active.col} anchorRow={active.row} onClose={() => setChartOpen(false)} />}
    </div>
  );
}
