import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Document, TallixDocument } from '../documents/types';
import type { SheetActions } from './actions';
import { SheetEditor } from './SheetEditor';
import { SheetRibbon } from './SheetRibbon';

const writes: Document[] = [];
vi.mock('../documents/model', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/model')>()),
  saveDocument: vi.fn(async (doc: Document) => {
    writes.push(structuredClone(doc));
  }),
}));

beforeEach(() => {
  writes.length = 0;
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function actions(over: Partial<SheetActions> = {}): SheetActions {
  const noop = () => {};
  return {
    back: noop, saveAs: noop, exportCsv: noop, cloudSync: noop, addRow: noop, addCol: noop, insertRowAbove: noop,
    insertColLeft: noop, deleteRow: noop, deleteCol: noop, sortCol: noop, openChart: noop, patchFmt: noop,
    selectionFmt: {}, selectionRef: 'B3', ...over,
  };
}

const marked = () => [...document.querySelectorAll('.is-on')].map((e) => e.getAttribute('title') ?? e.textContent);

describe('SheetRibbon', () => {
  it('a cell with no format marks General and the no-fill swatch only; the status starts with the reference', () => {
    render(<SheetRibbon title="" onTitleChange={() => {}} presetLabel="Sales" status="Editing…" actions={actions()} />);
    expect(marked()).toEqual(['Home', '(no fill)', 'General']);
    expect(document.querySelector('.rb-status')!.textContent).toBe('B3 · Editing…');
    expect(screen.getByLabelText('Title').getAttribute('placeholder')).toBe('Untitled spreadsheet');
  });

  it('Share shows three buttons without Send to Lettra, four with it', () => {
    const { rerender } = render(<SheetRibbon title="" onTitleChange={() => {}} presetLabel="S" status="" actions={actions()} />);
    fireEvent.click(screen.getByText('Share'));
    expect([...document.querySelectorAll('.rb-body .rb-btn')].map((b) => b.textContent)).toEqual(['Export CSV', 'Save to…', 'Hollinet']);
    rerender(<SheetRibbon title="" onTitleChange={() => {}} presetLabel="S" status="" actions={actions({ sendToLettra: () => {} })} />);
    expect([...document.querySelectorAll('.rb-body .rb-btn')].map((b) => b.textContent)).toEqual(['Export CSV', 'Send to Lettra', 'Save to…', 'Hollinet']);
  });

  it('the View buttons are greyed, keep their tooltips and do nothing', () => {
    render(<SheetRibbon title="" onTitleChange={() => {}} presetLabel="S" status="" actions={actions()} />);
    fireEvent.click(screen.getByText('View'));
    const buttons = [...document.querySelectorAll<HTMLButtonElement>('.rb-body .rb-btn')];
    expect(buttons.map((b) => [b.textContent, b.title, b.disabled])).toEqual([
      ['Freeze top row', 'Freeze panes — coming next', true],
      ['Zoom in', 'Zoom in', true],
      ['Zoom out', 'Zoom out', true],
    ]);
  });
});

describe('formats through the ribbon', () => {
  const doc = (): TallixDocument =>
    ({ id: 's', kind: 'tallix', preset: 'spreadsheet', title: 'T', updated: 1, path: '/t/T.wysheet', cloud: false,
      body: { cols: 2, rows: 2, colWidths: [116, 116], rowHeights: [30, 30], cells: { A1: '5' } } }) as TallixDocument;
  const saved = () => (writes.at(-1)!.body as { fmts?: object }).fmts;
  const wait = () => act(() => vi.advanceTimersByTimeAsync(600));

  it.each<[string, string[], object | undefined]>([
    ['bold on then off leaves no record', ['Bold', 'Bold'], {}],
    ['(no fill) removes the fill', ['#d4f0d9', '(no fill)'], {}],
    ['General removes the number format', ['Decimal', 'General'], {}],
    ['the default ink is stored when chosen', ['#16161a'], { A1: { color: '#16161a' } }],
    ['members keep their order', ['Currency', 'Centre', 'Italic'], { A1: { italic: true, align: 'center', num: '$' } }],
  ])('%s', async (_, clicks, fmts) => {
    render(<SheetEditor doc={doc()} onBack={() => {}} share={null} />);
    // A colour in both tables is clicked in the later one, the text colours.
    for (const title of clicks) fireEvent.click([...document.querySelectorAll(`.rb-body [title="${title}"]`)].at(-1)!);
    await wait();
    expect(saved()).toEqual(fmts);
  });

  it('the chart panel opens on the active column, switches kind and closes on the backdrop only', () => {
    render(<SheetEditor doc={doc()} onBack={() => {}} share={null} />);
    fireEvent.click(screen.getByText('Insert'));
    fireEvent.click(screen.getByText('Chart'));
    expect(document.querySelectorAll('.cp-bar')).toHaveLength(1);
    fireEvent.click(screen.getByText('Line'));
    expect(document.querySelectorAll('.cp-dot')).toHaveLength(1);
    fireEvent.mouseDown(document.querySelector('.cp-card')!);
    fireEvent.keyDown(document.querySelector('.cp-card')!, { key: 'Escape' });
    expect(document.querySelector('.cp-card')).not.toBeNull();
    fireEvent.mouseDown(document.querySelector('.modal-bg')!);
    expect(document.querySelector('.cp-card')).toBeNull();
  });
});

describe('Share through the exports', () => {
  const body = { cols: 2, rows: 2, colWidths: [116, 116], rowHeights: [30, 30], cells: { A1: '2', B1: '=A1*3' } };
  const doc = (title: string) =>
    ({ id: 's', kind: 'tallix', preset: 'spreadsheet', title, updated: 1, path: '', cloud: false, body }) as TallixDocument;

  it('exports the CSV of the working body under the title, "spreadsheet" when it is empty', async () => {
    const exportToFile = vi.fn(async () => true);
    const share = { exportToFile, sheetToCsv: vi.fn(() => 'csv text'), sheetToHtml: vi.fn(() => ''), newLettraDocument: vi.fn() };
    render(<SheetEditor doc={doc('Plan')} onBack={() => {}} share={share} />);
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: '' } });
    fireEvent.click(screen.getByText('Share'));
    fireEvent.click(screen.getByTitle('Export CSV'));
    expect(exportToFile).toHaveBeenCalledWith('spreadsheet', 'csv', 'CSV', 'csv text');
    // The evaluator handed over is the engine: it shows the formula's value.
    const calls = share.sheetToCsv.mock.calls as unknown as [unknown, (cells: object) => { evaluateCell(raw: string): string }][];
    const evaluator = calls[0][1];
    expect(evaluator(body.cells).evaluateCell('=A1*3')).toBe('6');
  });

  it('sends a new Lettra document titled like the sheet to onOpenDoc, changing nothing', () => {
    const made = { kind: 'lettra' } as Document;
    const share = {
      exportToFile: vi.fn(async () => true),
      sheetToCsv: vi.fn(() => ''),
      sheetToHtml: vi.fn(() => '<p>t</p>'),
      newLettraDocument: vi.fn(() => made),
    };
    const onOpenDoc = vi.fn();
    render(<SheetEditor doc={doc('Plan')} onBack={() => {}} onOpenDoc={onOpenDoc} share={share} />);
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: '' } });
    fireEvent.click(screen.getByText('Share'));
    fireEvent.click(screen.getByTitle('Send to Lettra'));
    expect(share.sheetToHtml).toHaveBeenCalledWith(body, 'Spreadsheet', expect.any(Function));
    expect(share.newLettraDocument).toHaveBeenCalledWith('Spreadsheet', '<p>t</p>');
    expect(onOpenDoc).toHaveBeenCalledWith(made);
    expect(document.querySelector('.rb-status')!.textContent).toBe('A1 · Saves to your computer — pick a location');
  });
});
