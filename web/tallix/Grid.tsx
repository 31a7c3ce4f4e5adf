// The scrolling grid: sticky headers, the cells in view, the cell being edited and the resize
// grips. Only the rows and columns in view (and a margin) are in the page, so a sheet of a
// million rows or thousands of columns opens and moves as fast as a small one. The cell being
// edited is the one exception: it stays in the page, at its place, wherever the view goes, so
// that its input keeps the focus and the edit.
import { memo, useEffect, useEffectEvent, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type KeyboardEvent, type MouseEvent, type RefObject } from 'react';
import { flushSync } from 'react-dom';
import type { CellFormat, SheetBody } from '../documents/types';
import { columnName, gridKey } from '../documents/sheet/cellKeys';
import { isFormula, type FormulaEngine } from '../documents/formula';
import { inkOn, LIGHT_INK } from '../editor-kit/readableInk';
import { formatNumber } from './format';
import type { CellPos } from './ops';
import { formatOf, rawOf } from './sheetBody';
import { useLatest } from '../editor-kit/useLatest';
import { edgesOf, spanOf } from './gridWindow';

export const HEAD_HEIGHT = 28;
export const ROW_HEADER_WIDTH = 48;
/** Rows drawn beyond the visible ones on each side. */
const MARGIN_ROWS = 8;
/** Columns drawn beyond the visible ones on each side. */
const MARGIN_COLS = 1;
/** Rows and columns drawn when there is no size to go by at all. */
const UNMEASURED_ROWS = 60;
const UNMEASURED_COLS = 30;

/** What a cell shows: a formula's result, or the raw text under its number format. */
export function shownText(body: SheetBody, engine: FormulaEngine, col: number, row: number): string {
  const key = gridKey(col, row);
  const raw = rawOf(body, key);
  if (raw === '') return formatNumber('', formatOf(body, key).num);
  if (isFormula(raw)) return engine.display(key);
  return formatNumber(raw, formatOf(body, key).num);
}

function cellStyle(width: number, fmt: CellFormat): CSSProperties {
  const style: CSSProperties = { width };
  if (fmt.bg) style.background = fmt.bg;
  if (fmt.color) style.color = fmt.color;
  else if (fmt.bg) style.color = inkOn(fmt.bg) ?? undefined;
  if (fmt.bold) style.fontWeight = 700;
  if (fmt.italic) style.fontStyle = 'italic';
  if (fmt.align === 'center') style.justifyContent = 'center';
  else if (fmt.align === 'right') style.justifyContent = 'flex-end';
  if (fmt.align === 'center' || fmt.align === 'right') style.textAlign = fmt.align;
  return style;
}

export type GripKind = 'col' | 'row';

export interface GridProps {
  body: SheetBody;
  engine: FormulaEngine;
  active: CellPos;
  editing: CellPos | null;
  editText: string;
  /** Whether the cell's input takes the focus (not when the formula bar is typed in). */
  editTakesFocus: boolean;
  /** Given with an initial text: the caret goes after it instead of selecting everything. */
  editCaretAtEnd: boolean;
  hasHeader: boolean;
  gridRef: RefObject<HTMLDivElement | null>;
  onGridKey: (event: KeyboardEvent<HTMLDivElement>) => void;
  onCellDown: (pos: CellPos) => void;
  onCellDoubleClick: (pos: CellPos) => void;
  onEditText: (text: string) => void;
  onEditKey: (event: KeyboardEvent<HTMLInputElement>) => void;
  onEditBlur: () => void;
  onGripDown: (kind: GripKind, index: number, event: MouseEvent) => void;
}

function CellInput({ text, takesFocus, caretAtEnd, onText, onKey, onBlur }: {
  text: string;
  takesFocus: boolean;
  caretAtEnd: boolean;
  onText: (t: string) => void;
  onKey: (e: KeyboardEvent<HTMLInputElement>) => void;
  onBlur: () => void;
}) {
  const ref = useRef<HTMLInputElement>(null);
  const placeCaret = useEffectEvent((input: HTMLInputElement) => {
    if (caretAtEnd) input.setSelectionRange(input.value.length, input.value.length);
    else input.select();
  });
  // Only when the input appears or starts to take the focus.
  useLayoutEffect(() => {
    const input = ref.current;
    if (!input || !takesFocus) return;
    input.focus();
    placeCaret(input);
  }, [takesFocus]);
  // An input taken out of the page with the focus (its tab closed by a key) sends no blur:
  // it still loses the focus, so the edit is stored as on any other blur.
  const blurAway = useEffectEvent(onBlur);
  useLayoutEffect(() => {
    const input = ref.current;
    return () => {
      if (input && input.ownerDocument.activeElement === input) blurAway();
    };
  }, []);
  return (
    <input
      ref={ref}
      className="dg-in"
      value={text}
      spellCheck={false}
      onChange={(e) => onText(e.target.value)}
      onKeyDown={onKey}
      onBlur={onBlur}
      onMouseDown={(e) => e.stopPropagation()}
    />
  );
}

interface RowHandlers {
  onCellDown: GridProps['onCellDown'];
  onCellDoubleClick: GridProps['onCellDoubleClick'];
  onEditText: GridProps['onEditText'];
  onEditKey: GridProps['onEditKey'];
  onEditBlur: GridProps['onEditBlur'];
  onGripDown: GridProps['onGripDown'];
}

interface GridRowProps {
  row: number;
  body: SheetBody;
  engine: FormulaEngine;
  hasHeader: boolean;
  /** The columns drawn, [first, last), and the width of those before them. */
  first: number;
  last: number;
  pad: number;
  /** Where the row starts when it is drawn only for its cell being edited, else null. */
  top: number | null;
  /** The active column when the active cell is in this row, else -1. */
  activeCol: number;
  editingCol: number;
  /** The left edge of the column being edited, used when that column is not drawn. */
  editLeft: number;
  editText: string;
  editTakesFocus: boolean;
  editCaretAtEnd: boolean;
  handlers: { current: RowHandlers };
}

/**
 * One row of cells. A row redraws only when what it shows changes: a move of the active cell
 * or a keystroke in the cell input redraws one or two rows, not the whole window.
 */
const GridRow = memo(
  function GridRow({ row: r, body, engine, hasHeader, first, last, pad, top, activeCol, editingCol, editLeft, editText, editTakesFocus, editCaretAtEnd, handlers }: GridRowProps) {
    // The columns in the order of the cells, the one being edited among them even when it is
    // outside those drawn: kept in order, its element is never moved, and so keeps the focus.
    const outside = editingCol >= 0 && (editingCol < first || editingCol >= last);
    const cols: number[] = [];
    if (outside && editingCol < first) cols.push(editingCol);
    for (let c = first; c < last; c++) cols.push(c);
    if (outside && editingCol >= last) cols.push(editingCol);
    const cells = [];
    for (const c of cols) {
      const key = gridKey(c, r);
      const raw = rawOf(body, key);
      const fmt = formatOf(body, key);
      let cls = 'dg-cell';
      if (hasHeader && r === 0) cls += ' is-header';
      if (isFormula(raw)) cls += ' is-formula';
      if (c === activeCol) cls += ' is-sel';
      if (fmt.bg && inkOn(fmt.bg) === LIGHT_INK) cls += ' is-dark-fill';
      const style = cellStyle(body.colWidths[c], fmt);
      if (outside && c === editingCol) Object.assign(style, { position: 'absolute', top: 0, left: editLeft });
      cells.push(
        <div
          key={c}
          className={cls}
          style={style}
          data-key={key}
        >
          {c === editingCol ? (
            <CellInput
              text={editText}
              takesFocus={editTakesFocus}
              caretAtEnd={editCaretAtEnd}
              onText={(text) => handlers.current.onEditText(text)}
              onKey={(e) => handlers.current.onEditKey(e)}
              onBlur={() => handlers.current.onEditBlur()}
            />
          ) : (
            <span className="dg-val">{shownText(body, engine, c, r)}</span>
          )}
        </div>,
      );
    }
    // The row takes its cells' presses: two handlers a row rather than two a cell.
    const cellAt = (e: MouseEvent<HTMLDivElement>): CellPos | null => {
      const cell = (e.target as Element).closest('.dg-cell');
      if (!cell || cell.parentElement !== e.currentTarget) return null;
      // The pad comes first, then the cells in the order of `cols`.
      return { col: cols[Array.prototype.indexOf.call(e.currentTarget.children, cell) - 1], row: r };
    };
    const rowStyle: CSSProperties = { height: body.rowHeights[r] };
    if (top !== null) Object.assign(rowStyle, { position: 'absolute', top, left: ROW_HEADER_WIDTH });
    else if (outside) rowStyle.position = 'relative';
    return (
      <div
        className="dg-row"
        style={rowStyle}
        onMouseDown={(e) => {
          const pos = cellAt(e);
          if (pos) handlers.current.onCellDown(pos);
        }}
        onDoubleClick={(e) => {
          const pos = cellAt(e);
          if (pos) handlers.current.onCellDoubleClick(pos);
        }}
      >
        <div className="dg-pad" style={{ width: pad }} />
        {cells}
      </div>
    );
  },
  (a, b) =>
    a.row === b.row &&
    a.body.cells === b.body.cells &&
    a.body.fmts === b.body.fmts &&
    a.body.colWidths === b.body.colWidths &&
    a.body.rowHeights[a.row] === b.body.rowHeights[b.row] &&
    a.engine === b.engine &&
    a.hasHeader === b.hasHeader &&
    a.first === b.first &&
    a.last === b.last &&
    a.top === b.top &&
    a.activeCol === b.activeCol &&
    a.editingCol === b.editingCol &&
    a.editLeft === b.editLeft &&
    a.editText === b.editText &&
    a.editTakesFocus === b.editTakesFocus &&
    a.editCaretAtEnd === b.editCaretAtEnd,
);

/** A row's number and its grip, in the one column of them that stays at the left edge. */
const RowHead = memo(function RowHead({ row, height, selected, handlers }: {
  row: number;
  height: number;
  selected: boolean;
  handlers: { current: RowHandlers };
}) {
  return (
    <div className={selected ? 'dg-rh is-sel' : 'dg-rh'} style={{ height }}>
      {row + 1}
      <div className="dg-grip dg-grip-y" onMouseDown={(e) => handlers.current.onGripDown('row', row, e)} />
    </div>
  );
});

/** Where the scroll area stands and how much of it the sticky headers leave free. */
interface View {
  top: number;
  left: number;
  height: number;
  width: number;
}

// Before the scroll area has a size, the window's own stands in: the first frame then draws
// about what fits, not a fixed block that a wide sheet would pay for.
const viewOf = (el: HTMLElement | null): View => ({
  top: el?.scrollTop ?? 0,
  left: el?.scrollLeft ?? 0,
  height: (el?.clientHeight || window.innerHeight) - HEAD_HEIGHT,
  width: (el?.clientWidth || window.innerWidth) - ROW_HEADER_WIDTH,
});

/** The rows and columns a view draws: [first row, last row, first column, last column]. */
function windowOf(view: View, rowEdges: Float64Array, colEdges: Float64Array) {
  return [
    ...spanOf(rowEdges, view.top, view.height, MARGIN_ROWS, UNMEASURED_ROWS),
    ...spanOf(colEdges, view.left, view.width, MARGIN_COLS, UNMEASURED_COLS),
  ];
}

export function Grid(props: GridProps) {
  const { body, engine, active, editing, hasHeader, gridRef } = props;
  // The rows call the latest handlers through this, so that new closures redraw nothing.
  const handlersRef = useLatest<RowHandlers>(props);
  const scrollRef = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<View>(() => viewOf(null));

  // The start of each row below the header row and of each column right of the row numbers;
  // one more entry for the end.
  const rowEdges = useMemo(() => edgesOf(body.rowHeights, body.rows), [body.rows, body.rowHeights]);
  const colEdges = useMemo(() => edgesOf(body.colWidths, body.cols), [body.cols, body.colWidths]);

  /** Takes the scroll area's place, redrawing only when another row or column comes in. */
  const follow = useEffectEvent(() => {
    const el = scrollRef.current;
    if (!el) return;
    const next = viewOf(el);
    setView((v) => {
      const a = windowOf(v, rowEdges, colEdges);
      const b = windowOf(next, rowEdges, colEdges);
      return a.every((x, i) => x === b[i]) ? v : next;
    });
  });

  useEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    let frame = 0;
    // In the frame the scroll is painted in, so that no blank margin shows for a frame.
    const measure = () => {
      frame = 0;
      flushSync(() => follow());
    };
    const onScroll = () => {
      if (frame === 0) frame = requestAnimationFrame(measure);
    };
    follow();
    el.addEventListener('scroll', onScroll, { passive: true });
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(onScroll) : null;
    observer?.observe(el);
    return () => {
      el.removeEventListener('scroll', onScroll);
      observer?.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
  }, []);

  // Keeps the active cell in view when it moves by keys, clear of the sticky header row
  // and row-number column that cover the scroll area's top and left edges; the cells it
  // brings in are drawn before the frame is painted.
  useLayoutEffect(() => {
    const el = scrollRef.current;
    if (!el || el.clientHeight === 0) return;
    if (active.row < body.rows) {
      const top = rowEdges[active.row];
      const bottom = rowEdges[active.row + 1] + HEAD_HEIGHT;
      if (top < el.scrollTop) el.scrollTop = top;
      else if (bottom > el.scrollTop + el.clientHeight) el.scrollTop = bottom - el.clientHeight;
    }
    if (active.col < body.cols) {
      const left = colEdges[active.col];
      const right = colEdges[active.col + 1] + ROW_HEADER_WIDTH;
      if (left < el.scrollLeft) el.scrollLeft = left;
      else if (right > el.scrollLeft + el.clientWidth) el.scrollLeft = right - el.clientWidth;
    }
    follow();
  }, [active.row, active.col, rowEdges, colEdges, body.rows, body.cols]);

  const [first, last, firstCol, lastCol] = windowOf(view, rowEdges, colEdges);
  const pad = colEdges[firstCol];
  const width = colEdges[body.cols] + ROW_HEADER_WIDTH;

  const heads = [];
  for (let c = firstCol; c < lastCol; c++) {
    heads.push(
      <div key={c} className={c === active.col ? 'dg-ch is-sel' : 'dg-ch'} style={{ width: body.colWidths[c] }}>
        {columnName(c)}
        <div className="dg-grip dg-grip-x" onMouseDown={(e) => props.onGripDown('col', c, e)} />
      </div>,
    );
  }

  // The rows in order, the one being edited among them even when it is outside those drawn;
  // that one then holds only its cell being edited, set at its place over the spacers.
  const edit = editing !== null && editing.row < body.rows && editing.col < body.cols ? editing : null;
  const order: number[] = [];
  if (edit && edit.row < first) order.push(edit.row);
  for (let r = first; r < last; r++) order.push(r);
  if (edit && edit.row >= last) order.push(edit.row);
  const rowHeads = [];
  const rows = [];
  for (const r of order) {
    const drawn = r >= first && r < last;
    if (drawn) rowHeads.push(<RowHead key={r} row={r} height={body.rowHeights[r]} selected={r === active.row} handlers={handlersRef} />);
    const editingHere = edit !== null && edit.row === r;
    rows.push(
      <GridRow
        key={r}
        row={r}
        body={body}
        engine={engine}
        hasHeader={hasHeader}
        first={drawn ? firstCol : 0}
        last={drawn ? lastCol : 0}
        pad={drawn ? pad : 0}
        top={drawn ? null : HEAD_HEIGHT + rowEdges[r]}
        activeCol={r === active.row ? active.col : -1}
        editingCol={editingHere ? edit.col : -1}
        editLeft={editingHere ? colEdges[edit.col] : 0}
        editText={editingHere ? props.editText : ''}
        editTakesFocus={editingHere && props.editTakesFocus}
        editCaretAtEnd={editingHere && props.editCaretAtEnd}
        handlers={handlersRef}
      />,
    );
  }

  return (
    <div className="dg-scroll" ref={scrollRef}>
      <div className="dg-grid" ref={gridRef} tabIndex={0} style={{ width }} onKeyDown={props.onGridKey}>
        <div className="dg-row dg-head" style={{ height: HEAD_HEIGHT }}>
          <div className="dg-corner" />
          <div className="dg-pad" style={{ width: pad }} />
          {heads}
        </div>
        <div style={{ height: rowEdges[first] }} />
        {/* One sticky column of row numbers beside the rows rather than one sticky header in
            each row: the engine then keeps one layer at the left edge, not one a row. */}
        <div className="dg-body">
          <div className="dg-rhs">{rowHeads}</div>
          <div className="dg-rows">{rows}</div>
        </div>
        <div style={{ height: rowEdges[body.rows] - rowEdges[last] }} />
      </div>
    </div>
  );
}
