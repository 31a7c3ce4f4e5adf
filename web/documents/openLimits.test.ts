import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost, type FakeHost } from '../testing/fake-host';

const bridge = vi.hoisted(() => ({ host: null as FakeHost | null }));
vi.mock('../host/bridge', () => ({ invoke: (cmd: string, args?: Record<string, unknown>) => bridge.host!.invoke(cmd, args) }));

import { openDocumentFile } from './model';
import { DocumentTooLargeError, MAX_DECK_ELEMENTS, MAX_DOCUMENT_CHARS, TooLargeText } from './openLimits';

let host: FakeHost;
beforeEach(() => {
  host = bridge.host = createFakeHost();
});

const MB = 1024 * 1024;
const file = (kind: string | null, body: unknown) =>
  JSON.stringify({ id: 'd1', ...(kind ? { kind } : {}), title: 'T', preset: null, updated: 1, cloud: false, body });
const element = (i: number) => ({ id: `e${i}`, type: 'text', x: 0, y: 0, w: 10, text: 'x', size: 12, weight: 400, color: '#000', align: 'left' });
const deck = (n: number) => ({ theme: 't', font: 'f', slides: [{ id: 's1', bg: '#fff', elements: Array.from({ length: n }, (_, i) => element(i)) }] });

describe('a file too large to show', () => {
  it.each<[string, string, string, string]>([
    ['a 50 MB paragraph', '/d/a.wydoc', file('lettra', `<p>${'a'.repeat(50 * MB)}</p>`), TooLargeText.file],
    ['a 2 MB paragraph', '/d/a.wydoc', file('lettra', `<p>${'a'.repeat(2 * MB)}</p>`), TooLargeText.textRun],
    ['a 2 MB note of the notes folder', '/n/a.wynote', JSON.stringify({ body: `<p>${'a'.repeat(2 * MB)}</p>` }), TooLargeText.textRun],
    ['a 50 MB cell', '/d/a.wysheet', file('tallix', { cols: 1, rows: 1, cells: { A1: 'a'.repeat(50 * MB) } }), TooLargeText.file],
    ['a 2 MB cell', '/d/a.wysheet', file('tallix', { cols: 1, rows: 1, cells: { A1: 'a'.repeat(2 * MB) } }), TooLargeText.cell],
    ['a sheet claiming 10^9 rows and columns', '/d/a.wysheet', file('tallix', { cols: 1e9, rows: 1e9, colWidths: [], rowHeights: [], cells: {} }), TooLargeText.sheet],
    ['a deck of 100,000 elements', '/d/a.wyslides', file('ravelle', deck(100_000)), TooLargeText.deck],
  ])('%s is refused, naming the bound, and the file is left alone', async (_, path, text, message) => {
    host.files.set(path, text);
    const refused = openDocumentFile(path);
    await expect(refused).rejects.toBeInstanceOf(DocumentTooLargeError);
    await expect(refused).rejects.toThrow(message);
    expect(host.calls.map(([cmd]) => cmd)).toEqual(['read_text_file']);
  });

  it('gives the same reason when the host refuses to read a file that large at all', async () => {
    host.handlers.read_text_file = () => {
      throw 'file too large to open as text: more than 96 MiB';
    };
    const refused = openDocumentFile('/d/huge.wydoc');
    await expect(refused).rejects.toBeInstanceOf(DocumentTooLargeError);
    await expect(refused).rejects.toThrow(TooLargeText.file);
  });

  it('names its bounds in the message', () => {
    expect(TooLargeText.file).toBe('The file is larger than 32 MB.');
    expect(TooLargeText.deck).toBe('Its slides hold more than 5,000 elements.');
    expect(TooLargeText.sheet).toBe('Its grid has more than 10,000,000 cells.');
  });

  it.each<[string, string, string]>([
    ['a document of images just under the file bound', '/d/a.wydoc', file('lettra', `<p><img src="data:image/png;base64,${'A'.repeat(MAX_DOCUMENT_CHARS - 1000)}"></p>`)],
    ['a deck at the element bound', '/d/a.wyslides', file('ravelle', deck(MAX_DECK_ELEMENTS))],
    ['a sheet of a million rows and ten columns', '/d/a.wysheet', file('tallix', { cols: 10, rows: 1_000_000, cells: {} })],
  ])('%s still opens', async (_, path, text) => {
    host.files.set(path, text);
    await expect(openDocumentFile(path)).resolves.toMatchObject({ path });
  });
});
