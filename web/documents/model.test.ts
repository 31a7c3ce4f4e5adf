import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost, type FakeHost } from '../testing/fake-host';

const bridge = vi.hoisted(() => ({ host: null as FakeHost | null }));
vi.mock('../host/bridge', () => ({ invoke: (cmd: string, args?: Record<string, unknown>) => bridge.host!.invoke(cmd, args) }));

import { addRecent, asOpenedDocument, loadRecents, openDocumentFile, relativeTime, removeRecent, saveDocument, withRecent } from './model';
import { newDocumentId } from './ids';
import type { Document, RecentEntry } from './types';
import { resetSettingsStoreForTests } from './settings';

let host: FakeHost;
beforeEach(() => {
  host = bridge.host = createFakeHost();
  resetSettingsStoreForTests();
});

const sheetDoc = (): Document => ({
  id: 'd4fzyo82mkiy7k1q',
  kind: 'tallix',
  preset: 'sales',
  title: 'Q3 “numbers”',
  updated: 1765843200000,
  path: '/home/u/Q3.wysheet',
  cloud: false,
  body: { cols: 1, rows: 1, colWidths: [116], rowHeights: [30], cells: { A1: '=1+1' } },
});

const entry = (id: string, path: string, title = id): RecentEntry => ({
  id, kind: 'lettra', title, updated: 1, path, cloud: false,
});

describe('saveDocument', () => {
  it('writes the whole document as one line of JSON in member order, byte for byte', async () => {
    await saveDocument(sheetDoc());
    expect(host.files.get('/home/u/Q3.wysheet')).toBe(
      '{"id":"d4fzyo82mkiy7k1q","kind":"tallix","preset":"sales","title":"Q3 “numbers”","updated":1765843200000,' +
        '"path":"/home/u/Q3.wysheet","cloud":false,' +
        '"body":{"cols":1,"rows":1,"colWidths":[116],"rowHeights":[30],"cells":{"A1":"=1+1"}}}',
    );
  });

  it('puts the document at the head of the recents, copied member by member', async () => {
    await saveDocument(sheetDoc());
    expect(host.stored('recents')).toEqual([
      { id: 'd4fzyo82mkiy7k1q', kind: 'tallix', title: 'Q3 “numbers”', updated: 1765843200000, path: '/home/u/Q3.wysheet', cloud: false },
    ]);
  });

  it.each([null, ''])('refuses a document whose path is %j and writes nothing', async (path) => {
    const doc = { ...sheetDoc(), path } as Document;
    await expect(saveDocument(doc)).rejects.toThrow('document has no path');
    expect(host.calls).toEqual([]);
  });

  it('rejects with the write error text and leaves the recents as they were', async () => {
    host.settings.set('recents', JSON.stringify([entry('d1', '/x')]));
    host.handlers.write_text_file = () => {
      throw 'Permission denied (os error 13)';
    };
    await expect(saveDocument(sheetDoc())).rejects.toBe('Permission denied (os error 13)');
    expect(host.stored('recents')).toEqual([entry('d1', '/x')]);
  });

  it('two saves from one page started together both reach the recents', async () => {
    const a = { ...sheetDoc(), id: 'da', path: '/a' } as Document;
    const b = { ...sheetDoc(), id: 'db', path: '/b' } as Document;
    await Promise.all([saveDocument(a), saveDocument(b)]);
    expect((host.stored('recents') as RecentEntry[]).map((e) => e.id)).toEqual(['db', 'da']);
  });
});

describe('openDocumentFile', () => {
  it('takes the path actually read and keeps everything else as it stands', async () => {
    const saved = { ...sheetDoc(), path: '/old/place.wysheet', cloud: true } as Document;
    host.files.set('/new/place.wysheet', JSON.stringify(saved));
    const doc = await openDocumentFile('/new/place.wysheet');
    expect(doc).toEqual({ ...saved, path: '/new/place.wysheet' });
    expect(host.settings.has('recents')).toBe(false);
  });

  it('opens a notes-folder file, which has no kind', async () => {
    host.files.set('/n/a.wynote', '{"id":"d1","title":"Shopping","body":"<p>milk</p>","updated":5}');
    const doc = await openDocumentFile('/n/a.wynote');
    expect(doc).toEqual({ id: 'd1', title: 'Shopping', body: '<p>milk</p>', updated: 5, path: '/n/a.wynote' });
    expect('kind' in doc).toBe(false);
  });

  it.each([
    ['a byte-order mark', '\uFEFF{"id":"d1","kind":"lettra"}'],
    ['bad JSON', '{"id":"d1",'],
    ['an empty file', ''],
  ])('rejects a file with %s with the parser error', async (_what, text) => {
    host.files.set('/f', text);
    await expect(openDocumentFile('/f')).rejects.toBeInstanceOf(SyntaxError);
  });

  it.each(['null', '42', '"text"', 'true'])('rejects the JSON value %s, which cannot be a document', async (text) => {
    host.files.set('/f', text);
    await expect(openDocumentFile('/f')).rejects.toThrow();
  });

  it('rejects with the read error text when the file cannot be read', async () => {
    await expect(openDocumentFile('/gone')).rejects.toBe('No such file or directory (os error 2)');
  });
});

describe('recents', () => {
  const list = [entry('d1', '/1'), entry('d2', '/2'), entry('d3', '/3')];

  it.each<[string, RecentEntry, string[]]>([
    ['a new document goes first', entry('d9', '/9'), ['d9', 'd1', 'd2', 'd3']],
    ['the same path under a new id replaces the old entry', entry('d9', '/2'), ['d9', 'd1', 'd3']],
    ['the same id under a new path replaces the old entry', entry('d3', '/moved'), ['d3', 'd1', 'd2']],
    ['an entry sharing path with one and id with another drops both', entry('d1', '/3'), ['d1', 'd2']],
    ['re-saving the head keeps one entry', entry('d1', '/1', 'renamed'), ['d1', 'd2', 'd3']],
  ])('%s', (_rule, added, ids) => {
    const next = withRecent(list, added);
    expect(next.map((e) => e.id)).toEqual(ids);
    expect(next[0]).toBe(added);
  });

  it('keeps at most 60, dropping the oldest', async () => {
    const sixty = Array.from({ length: 60 }, (_, i) => entry(`d${i}`, `/${i}`));
    host.settings.set('recents', JSON.stringify(sixty));
    await addRecent(entry('dnew', '/new'));
    const stored = host.stored('recents') as RecentEntry[];
    expect(stored).toHaveLength(60);
    expect(stored[0].id).toBe('dnew');
    expect(stored[59].id).toBe('d58');
  });

  it.each([
    ['absent', undefined],
    ['null', 'null'],
    ['a text', '"recents"'],
    ['an object', '{"0":{"id":"d1"}}'],
    ['a number', '7'],
  ])('a stored value that is %s reads as an empty list', async (_what, stored) => {
    if (stored !== undefined) host.settings.set('recents', stored);
    await expect(loadRecents()).resolves.toEqual([]);
  });

  it('drops entries of a stored list that are not entries', async () => {
    host.settings.set('recents', JSON.stringify([entry('d1', '/1'), null, 5, { title: 'no id' }, { ...entry('d2', '/2'), path: null }]));
    await expect(loadRecents()).resolves.toEqual([entry('d1', '/1')]);
  });

  it('keeps an entry whose title is not a text, also through the next save', async () => {
    const odd = [{ ...entry('d1', '/1'), title: 42 }, { ...entry('d2', '/2'), title: null }];
    host.settings.set('recents', JSON.stringify(odd));
    await expect(loadRecents()).resolves.toEqual(odd);
    await addRecent(entry('d3', '/3'));
    expect(host.stored('recents')).toEqual([entry('d3', '/3'), ...odd]);
  });

  it('removeRecent drops every entry of the id and stores the rest', async () => {
    host.settings.set('recents', JSON.stringify([entry('d1', '/1'), entry('d2', '/2')]));
    await removeRecent('d1');
    expect(host.stored('recents')).toEqual([entry('d2', '/2')]);
    await removeRecent('nope');
    expect(host.stored('recents')).toEqual([entry('d2', '/2')]);
  });

  it('rejects when the settings store cannot be loaded', async () => {
    host.handlers['plugin:store|load'] = () => {
      throw 'store unavailable';
    };
    await expect(loadRecents()).rejects.toBe('store unavailable');
  });
});

describe('relativeTime', () => {
  const now = 1_765_843_200_000;
  it.each([
    [0, 'just now'],
    [-5_000, 'just now'],
    [59_999, 'just now'],
    [90_000, '1m ago'],
    [3_599_000, '59m ago'],
    [3_600_000, '1h ago'],
    [25 * 3_600_000, '1d ago'],
    [400 * 86_400_000, '400d ago'],
  ])('%d ms ago gives %s', (age, text) => {
    expect(relativeTime(now - age, now)).toBe(text);
  });
});

describe('newDocumentId', () => {
  afterEach(() => vi.restoreAllMocks());

  it('is "d", up to seven random base-36 digits and the time in base 36', () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_765_843_200_000);
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    expect(newDocumentId()).toBe('di' + (1_765_843_200_000).toString(36));
    vi.spyOn(Math, 'random').mockReturnValue(0.123456789);
    expect(newDocumentId()).toMatch(new RegExp(`^d[0-9a-z]{7}${(1_765_843_200_000).toString(36)}$`));
  });

  it('differs for two documents made in the same millisecond', () => {
    vi.spyOn(Date, 'now').mockReturnValue(1);
    expect(newDocumentId()).not.toBe(newDocumentId());
  });
});

describe('asOpenedDocument', () => {
  it('makes a notes-folder file a note document and leaves documents with a kind alone', () => {
    const file = { id: 'd1', title: 'Shopping', body: '<p>milk</p>', updated: 5, path: '/n/a.wynote' } as unknown as Document;
    expect(asOpenedDocument(file)).toEqual({ ...file, kind: 'note', preset: null, cloud: false });
    const lettra = { id: 'd2', kind: 'lettra', path: '/x.wynote' } as unknown as Document;
    expect(asOpenedDocument(lettra)).toBe(lettra);
    const other = { id: 'd3', path: '/x.wydoc' } as unknown as Document;
    expect(asOpenedDocument(other)).toBe(other);
    const noId = asOpenedDocument({ path: '/n/b.wynote' } as unknown as Document);
    expect(noId.id).toMatch(/^d[0-9a-z]+$/);
  });
});
