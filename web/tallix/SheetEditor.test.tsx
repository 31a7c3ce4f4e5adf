import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Document, TallixDocument } from '../documents/types';
import { MAX_CELL_CHARS, TooLargeEdit } from '../documents/openLimits';
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from '../documents/sheet/sheetLimits';
import { SheetEditor } from './SheetEditor';

const writes: Document[] = [];
vi.mock('../documents/model', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/model')>()),
  saveDocument: vi.fn(async (doc: Document) => {
    writes.push(structuredClone(doc));
  }),
}));

function sheetDoc(cells: Record<string, string> = {}, over: Partial<TallixDocument> = {}): TallixDocument {
  return {
    id: 's1',
    kind: 'tallix',
    preset: 'spreadsheet',
    title: 'Budget',
    updated: 1,
    path: '/home/u/Budget.wysheet',
    cloud: false,
    body: { cols: 4, rows: 5, colWidths: [116, 116, 116, 116], rowHeights: [30, 30, 30, 30, 30], cells },
    ...over,
  } as TallixDocument;
}

function open(doc: TallixDocument) {
  const view = render(<SheetEditor doc={doc} onBack={vi.fn()} onOpenDoc={vi.fn()} share={null} />);
  const grid = view.container.querySelector('.dg-grid') as HTMLElement;
  const cell = (key: string) => view.container.querySelector(`.dg-cell[data-key="${key}"]`) as HTMLElement;
  const shown = (key: string) => cell(key).textContent;
  const input = () => view.container.querySelector('.dg-in') as HTMLInputElement | null;
  const bar = () => view.container.querySelector('.dg-fxin') as HTMLInputElement;
  const activeKey = () => view.container.querySelector('.dg-fxref')!.textContent;
  const key = (k: string, init: KeyboardEventInit = {}) => fireEvent.keyDown(document.activeElement ?? grid, { key: k, ...init });
  act(() => grid.focus());
  return { ...view, grid, cell, shown, input, bar, activeKey, key };
}

const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const status = () => document.querySelector('.rb-status')!.textContent;

beforeEach(() => {
  writes.length = 0;
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('SheetEditor', () => {
  it('shows formulas by their result in the formula class, and texts as text', () => {
    const s = open(sheetDoc({ A1: '2', A2: '3', A3: '=SUM(A1:A2)', B1: '<b>x</b>' }));
    expect(s.shown('A3')).toBe('5');
    expect(s.cell('A3').classList.contains('is-formula')).toBe(true);
    expect(s.cell('A1').classList.contains('is-formula')).toBe(false);
    expect(s.shown('B1')).toBe('<b>x</b>');
    expect(s.cell('B1').querySelector('b')).toBeNull();
  });

  it('typing on a cell replaces its text; Enter stores it and moves down', async () => {
    const doc = sheetDoc({ A1: '123' });
    const s = open(doc);
    s.key('7');
    expect(s.input()!.value).toBe('7');
    expect(document.activeElement).toBe(s.input());
    fireEvent.change(s.input()!, { target: { value: '75' } });
    s.key('Enter');
    expect(s.input()).toBeNull();
    expect(s.shown('A1')).toBe('75');
    expect(s.activeKey()).toBe('A2');
    expect(document.activeElement).toBe(s.grid);
    await wait(600);
    expect((writes.at(-1)!.body as { cells: object }).cells).toEqual({ A1: '75' });
  });

  it('editing B2 and then pressing on D5 stores into B2 and makes D5 active', () => {
    const s = open(sheetDoc());
    fireEvent.mouseDown(s.cell('B2'));
    s.key('F2');
    fireEvent.change(s.input()!, { target: { value: '=1+1' } });
    fireEvent.mouseDown(s.cell('D5'));
    act(() => s.grid.focus());
    expect(s.shown('B2')).toBe('2');
    expect(s.activeKey()).toBe('D5');
    expect(s.input()).toBeNull();
  });

  it('a double-click inside the cell being edited keeps the text typed, and the edit goes on', () => {
    const s = open(sheetDoc({ A1: 'old' }));
    s.key('n');
    fireEvent.change(s.input()!, { target: { value: 'new words' } });
    // Selecting a word of the input: the press and the double-click bubble to the row.
    fireEvent.mouseDown(s.input()!);
    fireEvent.doubleClick(s.input()!);
    expect(s.input()!.value).toBe('new words');
    s.key('Enter');
    expect(s.shown('A1')).toBe('new words');
  });

  it('Escape in the cell input stores nothing; Tab and Shift+Tab both commit and move right', () => {
    const s = open(sheetDoc({ A1: 'keep' }));
    s.key('x');
    s.key('Escape');
    expect(s.shown('A1')).toBe('keep');
    s.key('y');
    s.key('Tab', { shiftKey: true });
    expect([s.shown('A1'), s.activeKey()]).toEqual(['y', 'B1']);
  });

  it.each<[string, string[], string]>([
    ['arrows move and stop at the edges', ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'ArrowDown'], 'B3'],
    ['Tab, Shift+Tab and Enter', ['Tab', 'Tab', 'Shift+Tab', 'Enter'], 'B2'],
    ['the last row and column hold', ['End'].concat(Array(9).fill('ArrowDown'), Array(9).fill('ArrowRight'), ['Enter', 'Tab']), 'D5'],
  ])('keys: %s', (_, keys, where) => {
    const s = open(sheetDoc());
    for (const k of keys) {
      const [mod, name] = k.includes('+') ? k.split('+') : ['', k];
      s.key(name, { shiftKey: mod === 'Shift' });
    }
    expect(s.activeKey()).toBe(where);
  });

  it('F2 and Enter without a change, and Backspace on an empty cell, still start the save wait', async () => {
    const s = open(sheetDoc());
    await wait(600);
    expect(status()).toBe('A1 · Saved · Budget.wysheet');
    s.key('F2');
    s.key('Enter');
    expect(status()).toBe('A2 · Editing…');
    await wait(600);
    s.key('Backspace');
    expect(status()).toBe('A2 · Editing…');
  });

  it('the formula bar edits the active cell without taking the cell input into focus', () => {
    const s = open(sheetDoc({ A1: '=2*3' }));
    expect(s.bar().value).toBe('=2*3');
    act(() => s.bar().focus());
    fireEvent.change(s.bar(), { target: { value: '=2*4' } });
    expect(s.input()!.value).toBe('=2*4');
    expect(document.activeElement).toBe(s.bar());
    fireEvent.keyDown(s.bar(), { key: 'Enter' });
    expect([s.shown('A1'), s.activeKey()]).toEqual(['8', 'A2']);
    expect(document.activeElement).toBe(s.grid);
    // Enter with nothing typed only moves down and gives the grid the focus.
    act(() => s.bar().focus());
    fireEvent.keyDown(s.bar(), { key: 'Enter' });
    expect(s.activeKey()).toBe('A3');
    expect(document.activeElement).toBe(s.grid);
  });

  it('a cleared cell keeps its format; a formula is never number-formatted', () => {
    const s = open(sheetDoc({ A1: '5', B1: '=2+3' }, { body: { cols: 2, rows: 2, colWidths: [116, 116], rowHeights: [30, 30], cells: { A1: '5', B1: '=2+3' }, fmts: { A1: { num: '0.00' }, B1: { num: '0.00', color: '#f00' } } } }));
    expect([s.shown('A1'), s.shown('B1')]).toEqual(['5.00', '5']);
    s.key('Delete');
    expect(s.shown('A1')).toBe('0.00');
  });

  it('bold on and then off leaves no format record', async () => {
    const s = open(sheetDoc({ A1: 'x' }));
    fireEvent.click(screen.getByTitle('Bold'));
    expect(s.cell('A1').style.fontWeight).toBe('700');
    fireEvent.click(screen.getByTitle('Bold'));
    await wait(600);
    expect((writes.at(-1)!.body as { fmts?: object }).fmts).toEqual({});
  });

  it('a column grip stops at 48 px and saves once, on release', async () => {
    const s = open(sheetDoc());
    await wait(600);
    const grip = s.container.querySelectorAll('.dg-grip-x')[1];
    fireEvent.mouseDown(grip, { clientX: 300 });
    fireEvent.mouseMove(window, { clientX: 100 });
    await wait(20);
    expect(s.cell('B1').style.width).toBe('48px');
    expect(status()).toBe('A1 · Saved · Budget.wysheet');
    fireEvent.mouseUp(window, { clientX: 350 });
    expect(s.cell('B1').style.width).toBe('166px');
    expect(status()).toBe('A1 · Editing…');
    await wait(600);
    expect(writes).toHaveLength(2);
    expect((writes[1].body as { colWidths: number[] }).colWidths).toEqual([116, 166, 116, 116]);
  });

  it('the grid takes the keys as soon as the sheet opens', () => {
    const view = render(<SheetEditor doc={sheetDoc()} onBack={vi.fn()} share={null} />);
    expect(document.activeElement).toBe(view.container.querySelector('.dg-grid'));
  });

  it('the arrow keys scroll the active cell into view on both axes, clear of the sticky headers', () => {
    const size = [
      vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(300),
      vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(100),
    ];
    try {
      const s = open(sheetDoc());
      const scroll = s.container.querySelector('.dg-scroll') as HTMLElement;
      for (let i = 0; i < 3; i++) s.key('ArrowRight');
      for (let i = 0; i < 4; i++) s.key('ArrowDown');
      // D5: its right edge 48 + 4 x 116 px in, its bottom 28 + 5 x 30 px down.
      expect([scroll.scrollLeft, scroll.scrollTop]).toEqual([512 - 300, 178 - 100]);
      for (let i = 0; i < 3; i++) s.key('ArrowLeft');
      for (let i = 0; i < 4; i++) s.key('ArrowUp');
      expect([scroll.scrollLeft, scroll.scrollTop]).toEqual([0, 0]);
    } finally {
      size.forEach((spy) => spy.mockRestore());
    }
  });

  it('a wide, long sheet draws only the cells in view; arrowing far right brings the column in under its own header', () => {
    const size = [
      vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(600),
      vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(300),
    ];
    try {
      const cols = 2000;
      const rows = 1000;
      const s = open(sheetDoc({}, { body: { cols, rows, colWidths: Array(cols).fill(116), rowHeights: Array(rows).fill(30), cells: { A1: 'first', AE1: 'far' } } }));
      const scroll = s.container.querySelector('.dg-scroll') as HTMLElement;
      const drawn = () => ({
        cells: s.container.querySelectorAll('.dg-cell').length,
        heads: [...s.container.querySelectorAll('.dg-ch')].map((h) => h.textContent),
      });
      // About five columns and nine rows are in view; a margin on each side is drawn too.
      const bounded = (d: ReturnType<typeof drawn>) => d.cells <= 20 * 30 && d.heads.length <= 20;
      expect(bounded(drawn())).toBe(true);
      expect(s.shown('A1')).toBe('first');
      for (let i = 0; i < 30; i++) s.key('ArrowRight');
      expect(s.activeKey()).toBe('AE1');
      expect(scroll.scrollLeft).toBe(48 + 31 * 116 - 600);
      const d = drawn();
      expect(bounded(d)).toBe(true);
      expect(s.shown('AE1')).toBe('far');
      expect(s.cell('A1')).toBeNull();
      // The header row and each row draw the same columns after the same width.
      const head = s.container.querySelector('.dg-head')!;
      const row = s.cell('AE1').parentElement!;
      const columns = (el: Element, sel: string) => [...el.querySelectorAll(sel)].map((c) => (c as HTMLElement).style.width);
      expect((head.querySelector('.dg-pad') as HTMLElement).style.width).toBe((row.querySelector('.dg-pad') as HTMLElement).style.width);
      expect(columns(head, '.dg-ch')).toEqual(columns(row, '.dg-cell'));
      expect(d.heads.indexOf('AE')).toBe([...row.querySelectorAll('.dg-cell')].indexOf(s.cell('AE1')));
      expect(head.querySelector('.dg-ch.is-sel')!.textContent).toBe('AE');
    } finally {
      size.forEach((spy) => spy.mockRestore());
    }
  });

  it('a filled cell without its own ink is drawn in the ink that stands out on its fill; the stored format stays', async () => {
    const doc = sheetDoc({ A1: 'pale', B1: 'dark', C1: 'own' });
    (doc.body as { fmts?: object }).fmts = { A1: { bg: '#fff7d1' }, B1: { bg: '#16161a' }, C1: { bg: '#16161a', color: '#ff3217' } };
    const s = open(doc);
    expect([s.cell('A1').style.color, s.cell('B1').style.color, s.cell('C1').style.color]).toEqual([
      'rgb(22, 22, 26)',
      'rgb(243, 243, 245)',
      'rgb(255, 50, 23)',
    ]);
    s.key('Delete');
    await wait(600);
    expect((writes.at(-1)!.body as { fmts?: object }).fmts).toEqual({ A1: { bg: '#fff7d1' }, B1: { bg: '#16161a' }, C1: { bg: '#16161a', color: '#ff3217' } });
  });

  it('a sheet closed while a cell is being edited stores the edit', async () => {
    const s = open(sheetDoc());
    fireEvent.mouseDown(s.cell('B3'));
    s.key('t');
    fireEvent.change(s.input()!, { target: { value: 'typed' } });
    s.unmount();
    await wait(600);
    expect((writes.at(-1)?.body as { cells: object } | undefined)?.cells).toEqual({ B3: 'typed' });
  });

  // The grid draws only the rows and columns in view; the cell being edited must outlive them.
  describe.each([
    { axis: 'rows', cols: 4, rows: 40, away: { scrollTop: 900 }, gone: 'A3', press: 'C30' },
    { axis: 'columns', cols: 2000, rows: 10, away: { scrollLeft: 5000 }, gone: 'A2', press: 'AT5' },
  ])('an edit in B3 scrolled out of the drawn $axis', ({ cols, rows, away, gone, press }) => {
    let size: { mockRestore(): void }[] = [];
    beforeEach(() => {
      size = [
        vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(600),
        vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(300),
      ];
    });
    afterEach(() => size.forEach((spy) => spy.mockRestore()));

    const editAway = () => {
      const s = open(sheetDoc({ A1: 'first' }, { body: { cols, rows, colWidths: Array(cols).fill(116), rowHeights: Array(rows).fill(30), cells: {} } }));
      const scroll = s.container.querySelector('.dg-scroll') as HTMLElement;
      const scrollTo = async (to: { scrollTop?: number; scrollLeft?: number }) => {
        Object.assign(scroll, to);
        fireEvent.scroll(scroll);
        await wait(20);
      };
      fireEvent.mouseDown(s.cell('B3'));
      s.key('t');
      fireEvent.change(s.input()!, { target: { value: 'typed' } });
      return { s, scrollTo };
    };

    it('keeps its input, focused and at its place, and draws nothing else for it', async () => {
      const { s, scrollTo } = editAway();
      await scrollTo(away);
      expect(s.cell(gone)).toBeNull();
      expect(s.input()?.value).toBe('typed');
      expect(document.activeElement).toBe(s.input());
      expect(s.input()!.closest('.dg-cell')!.getAttribute('data-key')).toBe('B3');
      // The rows and columns in view, and B3 alone beside them.
      const count = (css: string) => s.container.querySelectorAll(css).length;
      expect(count('.dg-cell')).toBe(count('.dg-rh') * count('.dg-ch') + 1);
      // Placed where the row and column would be drawn: below the header row, right of the numbers.
      const cell = s.cell('B3');
      const row = cell.parentElement!;
      const offset = (el: HTMLElement, side: 'top' | 'left') => (el.style.position === 'absolute' ? parseFloat(el.style[side]) : null);
      expect([offset(row, 'top') ?? 28 + 2 * 30, (offset(row, 'left') ?? 48) + (offset(cell, 'left') ?? 116)]).toEqual([28 + 2 * 30, 48 + 116]);
    });

    it('pressing another cell stores the edit in B3, and the keys go on in the cell pressed', async () => {
      const { s, scrollTo } = editAway();
      await scrollTo(away);
      fireEvent.mouseDown(s.cell(press));
      act(() => s.grid.focus());
      expect(s.input()).toBeNull();
      expect(s.activeKey()).toBe(press);
      s.key('x');
      s.key('Enter');
      await wait(600);
      expect((writes.at(-1)!.body as { cells: object }).cells).toEqual({ B3: 'typed', [press]: 'x' });
    });

    it('typed on while away and scrolled back, Enter stores the whole edit in B3 and moves to B4', async () => {
      const { s, scrollTo } = editAway();
      await scrollTo(away);
      fireEvent.change(s.input()!, { target: { value: 'typed on' } });
      await scrollTo({ scrollTop: 0, scrollLeft: 0 });
      expect(s.cell(gone)).not.toBeNull();
      fireEvent.keyDown(s.input()!, { key: 'Enter' });
      expect(s.shown('B3')).toBe('typed on');
      expect(s.activeKey()).toBe('B4');
      expect(document.activeElement).toBe(s.grid);
    });
  });

  it('deleting the last row while it is active keeps the active cell inside the grid', () => {
    const s = open(sheetDoc());
    for (let i = 0; i < 4; i++) s.key('ArrowDown');
    fireEvent.click(screen.getByText('Insert'));
    fireEvent.click(screen.getByText('Del row'));
    expect(s.activeKey()).toBe('A4');
    expect(s.container.querySelectorAll('.dg-rh')).toHaveLength(4);
  });
});

describe('SheetEditor at the bounds of a file it can open again', () => {
  const button = (label: string) => screen.getByRole('button', { name: label });
  it.each<[string, number, number, string, string]>([
    ['Row at the last row', 2, MAX_SHEET_ROWS, 'Row', TooLargeEdit.rows],
    ['Row above at the last row', 2, MAX_SHEET_ROWS, 'Row above', TooLargeEdit.rows],
    ['Column at the last column', MAX_SHEET_COLS, 2, 'Column', TooLargeEdit.cols],
    ['Col left at the last column', MAX_SHEET_COLS, 2, 'Col left', TooLargeEdit.cols],
  ])('%s says why it adds nothing, and the sheet stays as it was', async (_, cols, rows, label, reason) => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    const doc = sheetDoc({ A1: 'x' }, { body: { cols, rows, colWidths: Array(cols).fill(116), rowHeights: Array(rows).fill(30), cells: { A1: 'x' } } });
    open(doc);
    fireEvent.click(screen.getByRole('tab', { name: 'Insert' }));
    fireEvent.click(button(label));
    expect(alert).toHaveBeenCalledWith(reason);
    await wait(5_000);
    for (const w of writes) expect(w.body).toEqual(doc.body);
    alert.mockRestore();
  });

  it('refuses a cell text too long to open again, and keeps the cell', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    const s = open(sheetDoc({ A1: 'kept' }));
    s.key('F2');
    fireEvent.change(s.input()!, { target: { value: 'x'.repeat(MAX_CELL_CHARS + 1) } });
    s.key('Enter');
    expect(alert).toHaveBeenCalledWith(TooLargeEdit.cell);
    expect(s.shown('A1')).toBe('kept');
    await wait(5_000);
    // A save the opening itself starts writes the sheet as it was.
    for (const w of writes) expect((w as TallixDocument).body.cells).toEqual({ A1: 'kept' });
    alert.mockRestore();
  });
});
