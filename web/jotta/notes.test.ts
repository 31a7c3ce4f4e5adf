import { describe, expect, it } from 'vitest';
import { createFakeHost } from '../testing/fake-host';
import type { DirectoryEntry } from '../host/native';
import { noteAge, notePreview, readNotes, safeFileName, savedRecord, searchNotes, type NoteEntry, type NotesHost } from './notes';

const row = (name: string, modified = 5, over: Partial<DirectoryEntry> = {}): DirectoryEntry => ({
  name,
  path: `/n/${name}`,
  is_dir: false,
  size: 1,
  modified,
  kind: name.endsWith('.wynote') ? 'note' : 'other',
  ...over,
});

function hostWith(files: Record<string, string>): NotesHost {
  const fake = createFakeHost();
  for (const [name, text] of Object.entries(files)) fake.files.set(`/n/${name}`, text);
  return {
    defaultDocumentsDir: async () => '/d',
    listDirectory: async () => [],
    readTextFile: (path) => fake.invoke('read_text_file', { path }) as Promise<string>,
    writeTextFile: (path, contents) => fake.invoke('write_text_file', { path, contents }),
  };
}

describe('reading the notes folder', () => {
  it('builds one row per readable note file, newest first, and leaves the rest out', async () => {
    const files = {
      'a.wynote': JSON.stringify({ id: 'a', title: 'Alpha', body: '<p>one</p>', updated: 3000 }),
      'empty.wynote': '',
      'broken.wynote': '{"id":',
      'list.wynote': '[1,2]',
      'null.wynote': 'null',
      'bare.wynote': '{}',
      'zero.wynote': JSON.stringify({ id: 'z', title: '', updated: 0 }),
      'notes.txt': JSON.stringify({ id: 'x', title: 'Not a note' }),
      'Upper.WYNOTE': JSON.stringify({ id: 'u', title: 'Wrong case' }),
    };
    const listing = [
      ...Object.keys(files).map((name) => row(name, name === 'zero.wynote' ? 9 : 1)),
      row('missing.wynote'),
      row('folder.wynote', 1, { is_dir: true }),
    ];
    const notes = await readNotes(hostWith(files), listing);
    expect(notes).toEqual<NoteEntry[]>([
      { id: 'z', path: '/n/zero.wynote', title: 'zero', updated: 9000, preview: '' },
      { id: 'a', path: '/n/a.wynote', title: 'Alpha', updated: 3000, preview: 'one' },
      { id: '/n/bare.wynote', path: '/n/bare.wynote', title: 'bare', updated: 1000, preview: '' },
    ]);
  });

  it('keeps two files with one id as two rows, in listing order when their times are equal', async () => {
    const same = JSON.stringify({ id: 'dup', title: 'Copy', body: '', updated: 7 });
    const notes = await readNotes(hostWith({ 'one.wynote': same, 'two.wynote': same }), [row('one.wynote'), row('two.wynote')]);
    expect(notes.map((n) => [n.id, n.path])).toEqual([
      ['dup', '/n/one.wynote'],
      ['dup', '/n/two.wynote'],
    ]);
  });

  it('keeps the listing order of equal times when the reads are answered last asked first', async () => {
    // Twenty notes of one time; every fifth is refused as too large, every seventh cannot be read.
    const names = Array.from({ length: 20 }, (_, i) => `n${i}.wynote`);
    const waiting: (() => void)[] = [];
    const host: NotesHost = {
      ...hostWith({}),
      readTextFile: (path) =>
        new Promise<string>((resolve, reject) => {
          const i = names.indexOf(path.slice(3));
          waiting.push(() => {
            if (i % 5 === 0) reject('file too large to open as text: more than 576 MiB');
            else if (i % 7 === 0) reject('No such file or directory (os error 2)');
            else resolve(JSON.stringify({ id: `id${i}`, title: `T${i}`, updated: 5000 }));
          });
        }),
    };
    const pending = readNotes(host, names.map((name) => row(name)));
    // Each turn answers every read asked since the last one, the last asked first.
    for (;;) {
      await new Promise((r) => setTimeout(r, 0));
      if (waiting.length === 0) break;
      for (const answer of waiting.splice(0).reverse()) answer();
    }
    const notes = await pending;
    const kept = names.filter((_, i) => i % 5 === 0 || i % 7 !== 0);
    expect(notes.map((n) => n.path)).toEqual(kept.map((name) => `/n/${name}`));
    // A refused note keeps its row, named by its file and dated by the listing.
    expect(notes[0]).toEqual<NoteEntry>({ id: '/n/n0.wynote', path: '/n/n0.wynote', title: 'n0', updated: 5000, preview: '' });
  });
});

describe('notePreview', () => {
  it.each([
    ['<p>Tea &amp; cake</p><p>second</p>', 'Tea & cake second'],
    ['<h1>A&nbsp;B</h1>', 'A\u00a0B'.replace(/\s+/g, ' ')],
    ['<p>&lt;b&gt;not bold&lt;/b&gt; &#x41;&#66; &copy</p>', '<b>not bold</b> AB ©'],
    ['  <p>  spaced\n\n out </p> ', 'spaced out'],
    ['a < b and c > d', 'a d'],
    ['1 < 2 &amp; 3', '1 < 2 & 3'],
    ['', ''],
  ])('%j gives %j', (body, preview) => {
    expect(notePreview(body)).toBe(preview);
  });

  it('keeps the first 140 code units', () => {
    expect(notePreview(`<p>${'x'.repeat(300)}</p>`)).toBe('x'.repeat(140));
  });

  it('runs nothing and fetches nothing from a hostile body', () => {
    const before = document.querySelectorAll('img, script').length;
    const text = notePreview(
      '<script>window.__hit=1</script><img src="http://example.invalid/x" onerror="window.__hit=2">' +
        '&lt;img src=x onerror="window.__hit=3"&gt;&lt;script&gt;window.__hit=4&lt;/script&gt;',
    );
    expect(text).toBe('window.__hit=1 <img src=x onerror="window.__hit=3"><script>window.__hit=4</script>');
    expect((window as { __hit?: number }).__hit).toBeUndefined();
    expect(document.querySelectorAll('img, script').length).toBe(before);
  });
});

describe('safeFileName', () => {
  it.each([
    ['d1abc', 'd1abc'],
    ['a<b>c:d"e/f\\g|h?i*j', 'abcdefghij'],
    ['  two   words \t here ', 'two words here'],
    ['<>:"/\\|?*', 'Untitled'],
    ['', 'Untitled'],
  ])('%j becomes %j', (text, name) => {
    expect(safeFileName(text)).toBe(name);
  });
});

describe('noteAge', () => {
  const now = Date.UTC(2026, 5, 15, 12);
  it.each([
    [30, 'just now'],
    [59.9, 'just now'],
    [-500, 'just now'],
    [60, '1m ago'],
    [89, '1m ago'],
    [90, '2m ago'],
    [3570, '60m ago'],
    [3600, '1h ago'],
    [86_399, '24h ago'],
    [86_400, '1d ago'],
    [29.6 * 86_400, '30d ago'],
  ])('%s s ago reads %j', (seconds, text) => {
    expect(noteAge(now - seconds * 1000, now)).toBe(text);
  });

  it('shows the locale date from 30 days on, and nothing for no time', () => {
    const then = now - 30 * 86_400_000;
    expect(noteAge(then, now)).toBe(new Date(then).toLocaleDateString());
    expect(noteAge(0, now)).toBe('');
    expect(noteAge(undefined, now)).toBe('');
  });
});

describe('searchNotes', () => {
  const list: NoteEntry[] = [
    { id: '1', path: '/1', title: 'Shopping', updated: 3, preview: 'milk and eggs' },
    { id: '2', path: '/2', title: '', updated: 2, preview: 'an untitled thought' },
    { id: '3', path: '/3', title: 'Ideas', updated: 1, preview: 'MILK the cow' },
  ];
  it.each([
    ['', ['1', '2', '3']],
    ['MILK', ['1', '3']],
    ['untitled', ['2']],
    ['Untitled', ['2']],
    ['ideas', ['3']],
    [' milk', []],
    ['nothing', []],
  ])('%j shows %j', (search, ids) => {
    expect(searchNotes(list, search).map((n) => n.id)).toEqual(ids);
  });
});

describe('savedRecord', () => {
  it('writes the known members first and carries the unknown ones unchanged', () => {
    const read = { extra: { deep: [1] }, body: 'old', id: 'n1', updated: 1, title: 'old', kind: 'note' };
    expect(JSON.stringify(savedRecord(read, 'T', '<p>b</p>', 9))).toBe(
      '{"id":"n1","title":"T","body":"<p>b</p>","updated":9,"extra":{"deep":[1]},"kind":"note"}',
    );
  });

  it('writes no id when the file had none', () => {
    expect(Object.keys(savedRecord({ title: 'x' }, '', '<p></p>', 2))).toEqual(['title', 'body', 'updated']);
  });
});
