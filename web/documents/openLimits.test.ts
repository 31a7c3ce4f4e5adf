import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost, type FakeHost } from '../testing/fake-host';

const bridge = vi.hoisted(() => ({ host: null as FakeHost | null }));
vi.mock('../host/bridge', () => ({ invoke: (cmd: string, args?: Record<string, unknown>) => bridge.host!.invoke(cmd, args) }));

import { openDocumentFile } from './model';
import { checkSheetBody, DocumentTooLargeError, MAX_DECK_ELEMENTS, MAX_DOCUMENT_CHARS, MAX_SHEET_CELLS, TooLargeText } from './openLimits';

let host: FakeHost;
beforeEach(() => {
  host = bridge.host = createFakeHost();
});

const MB = 1024 * 1024;
const file = (kind: string | null, body: unknown) =>
  JSON.stringify({ id: 'd1', ...(kind ? { kind } : {}), title: 'T', preset: null, updated: 1, cloud: false, body });
const element = (i: number) => ({ id: `e${i}`, type: 'text', x: 0, y: 0, w: 10, text: 'x', size: 12, weight: 400, color: '#000', align: 'left' });
const deck = (n: number) => ({ theme: 't', font: 'f', slides: [{ id: 's1', bg: '#fff', elements: Array.from({ length: n }, (_, i) => element(i)) }] });

// Ten 10 MB photos as data URLs and 20 MB of text in paragraphs.
const photosAndText = () =>
  `${`<p><img src="data:image/jpeg;base64,${'A'.repeat(Math.ceil((10 * MB * 4) / 3))}"></p>`.repeat(10)}${`<p>${'t'.repeat(10_000)}</p>`.repeat(2_000)}`;

describe('a file too large to show', () => {
  it.each<[string, string, string, string]>([
    ['a paragraph past the file bound', '/d/a.wydoc', file('lettra', `<p>${'a'.repeat(MAX_DOCUMENT_CHARS)}</p>`), TooLargeText.file],
    ['a 2 MB paragraph', '/d/a.wydoc', file('lettra', `<p>${'a'.repeat(2 * MB)}</p>`), TooLargeText.textRun],
    ['a 2 MB note of the notes folder', '/n/a.wynote', JSON.stringify({ body: `<p>${'a'.repeat(2 * MB)}</p>` }), TooLargeText.textRun],
    ['a cell past the file bound', '/d/a.wysheet', file('tallix', { cols: 1, rows: 1, cells: { A1: 'a'.repeat(MAX_DOCUMENT_CHARS) } }), TooLargeText.file],
    ['a 2 MB cell', '/d/a.wysheet', file('tallix', { cols: 1, rows: 1, cells: { A1: 'a'.repeat(2 * MB) } }), TooLargeText.cell],
    ['a deck of 100,000 elements', '/d/a.wyslides', file('ravelle', deck(100_000)), TooLargeText.deck],
    ['a deck one element past the bound', '/d/a.wyslides', file('ravelle', deck(MAX_DECK_ELEMENTS + 1)), TooLargeText.deck],
  ])('%s is refused, naming the bound, and the file is left alone', async (_, path, text, message) => {
    host.files.set(path, text);
    const refused = openDocumentFile(path);
    await expect(refused).rejects.toBeInstanceOf(DocumentTooLargeError);
    await expect(refused).rejects.toThrow(message);
    expect(host.calls.map(([cmd]) => cmd)).toEqual(['read_text_file']);
  });

  it('gives the same reason when the host refuses to read a file that large at all', async () => {
    host.handlers.read_text_file = () => {
      throw 'file too large to open as text: more than 576 MiB';
    };
    const refused = openDocumentFile('/d/huge.wydoc');
    await expect(refused).rejects.toBeInstanceOf(DocumentTooLargeError);
    await expect(refused).rejects.toThrow(TooLargeText.file);
  });

  it('names its bounds in the message', () => {
    expect(TooLargeText.file).toBe('The file is larger than 192 MB.');
    expect(TooLargeText.deck).toBe('Its slides hold more than 6,000 elements.');
    expect(TooLargeText.sheet).toBe('It holds more than 10,000,000 filled cells.');
  });

  it.each<[string, string, string]>([
    ['a document of images just under the file bound', '/d/a.wydoc', file('lettra', `<p><img src="data:image/png;base64,${'A'.repeat(MAX_DOCUMENT_CHARS - 1000)}"></p>`)],
    ['a deck at the element bound', '/d/a.wyslides', file('ravelle', deck(MAX_DECK_ELEMENTS))],
    ['a sheet of a million rows and ten columns', '/d/a.wysheet', file('tallix', { cols: 10, rows: 1_000_000, cells: {} })],
    ['a sheet of a million rows and eleven columns', '/d/a.wysheet', file('tallix', { cols: 11, rows: 1_000_000, cells: { K1000000: 'last' } })],
    ['a sheet claiming 10^9 rows and columns, cut to the grid', '/d/a.wysheet', file('tallix', { cols: 1e9, rows: 1e9, colWidths: [], rowHeights: [], cells: {} })],
    ['a document of ten 10 MB photos and 20 MB of text', '/d/a.wydoc', file('lettra', photosAndText())],
  ])('%s still opens', async (_, path, text) => {
    host.files.set(path, text);
    await expect(openDocumentFile(path)).resolves.toMatchObject({ path });
  });
});

describe('the filled cells of a sheet', () => {
  // The bound counts the cells the file holds whatever their keys; keys that are indexes
  // make ten million of them quick to build.
  const cells = (n: number) => {
    const out: Record<string, string> = {};
    for (let i = 0; i < n; i++) out[i] = '1';
    return out;
  };
  it('takes a full sheet and refuses one cell more', () => {
    const full = cells(MAX_SHEET_CELLS);
    expect(() => checkSheetBody({ cols: 10, rows: 1_000_000, cells: full })).not.toThrow();
    full[MAX_SHEET_CELLS] = '1';
    expect(() => checkSheetBody({ cols: 10, rows: 1_000_000, cells: full })).toThrow(TooLargeText.sheet);
  });
});
