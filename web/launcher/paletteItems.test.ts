import { describe, expect, it, vi } from 'vitest';
import type { RecentEntry } from '../documents/types';
import { paletteItems, runPaletteAction, type PaletteHandlers } from './paletteItems';

const recent = (id: string, title: string, kind: RecentEntry['kind'] = 'lettra'): RecentEntry => ({
  id,
  kind,
  title,
  updated: 1000,
  path: `/docs/${id}.file`,
  cloud: false,
});

const ageOf = () => '5m ago';

const COMMANDS = ['app-lettra', 'app-ravelle', 'app-tallix', 'app-jotta', 'app-hollin', 'open-file', 'theme'];

// Ten recents, every title holding "open" except the blank one and "Budget".
const RECENTS: RecentEntry[] = [
  recent('a', 'Open letter'),
  recent('b', 'Budget', 'tallix'),
  recent('c', ''),
  ...Array.from({ length: 9 }, (_, i) => recent(`o${i}`, `Reopened draft ${i}`, 'note')),
];

const ids = (query: string, recents: RecentEntry[] = RECENTS) => paletteItems(query, recents, ageOf).map((r) => r.id);

describe('paletteItems', () => {
  it.each<[string, string, string[]]>([
    ['no query: commands, then five recents', '', [...COMMANDS, 'recent-a', 'recent-b', 'recent-c', 'recent-o0', 'recent-o1']],
    ['white space only counts as no query', '   ', [...COMMANDS, 'recent-a', 'recent-b', 'recent-c', 'recent-o0', 'recent-o1']],
    [
      '"open": up to eight matching recents first, then the commands that match',
      'open',
      ['recent-a', 'recent-o0', 'recent-o1', 'recent-o2', 'recent-o3', 'recent-o4', 'recent-o5', 'recent-o6',
        'app-lettra', 'app-ravelle', 'app-tallix', 'app-jotta', 'app-hollin', 'open-file'],
    ],
    ['the hint is searched, case and outer spaces ignored', '  APPEARANCE ', ['theme']],
    ['"notes" finds Jotta through its hint', 'notes', ['app-jotta']],
    ['a recent title in another case', 'budget', ['recent-b']],
    ['nothing matches', 'zzz', []],
  ])('%s', (_name, query, expected) => {
    expect(ids(query)).toEqual(expected);
  });

  it('an empty title reads "Untitled" but is not found by that word', () => {
    const rows = paletteItems('', [recent('c', '')], ageOf);
    expect(rows.at(-1)).toMatchObject({ id: 'recent-c', label: 'Untitled' });
    expect(ids('untitled', [recent('c', '')])).toEqual([]);
  });

  it('a recent row carries its age, the mark of its kind and its path', () => {
    const [row] = paletteItems('draft 3', RECENTS, (ms) => `age of ${ms}`);
    expect(row).toEqual({
      id: 'recent-o3',
      label: 'Reopened draft 3',
      hint: 'age of 1000',
      mark: 'jotta',
      run: { type: 'open-path', path: '/docs/o3.file' },
    });
  });

  it('a recent of an unknown kind has no mark', () => {
    const odd = { ...recent('x', 'Odd'), kind: 'folder' } as unknown as RecentEntry;
    expect(paletteItems('odd', [odd], ageOf)[0].mark).toBeUndefined();
  });

  it('fixed rows carry their labels, hints and icons', () => {
    const rows = paletteItems('', [], ageOf);
    expect(rows.map((r) => [r.label, r.hint, r.mark ?? r.glyph])).toEqual([
      ['Open Lettra', 'Documents', 'lettra'],
      ['Open Ravelle', 'Presentations', 'ravelle'],
      ['Open Tallix', 'Spreadsheets', 'tallix'],
      ['Open Jotta', 'Quick notes', 'jotta'],
      ['Open Hollin', 'Your files', 'hollin'],
      ['Open file\u2026', 'From this computer', '\u{1F4C2}'],
      ['Toggle dark mode', 'Appearance', '\u25D0'],
    ]);
  });
});

describe('runPaletteAction', () => {
  const handlers = (): PaletteHandlers => ({
    onOpenApp: vi.fn(),
    onOpenPath: vi.fn(),
    onToggleTheme: vi.fn(),
    onPickOpen: vi.fn(),
  });

  it.each<[string, keyof PaletteHandlers, unknown[]]>([
    ['app-tallix', 'onOpenApp', ['tallix']],
    ['open-file', 'onPickOpen', []],
    ['theme', 'onToggleTheme', []],
    ['recent-a', 'onOpenPath', ['/docs/a.file']],
  ])('%s calls %s only', (id, handler, args) => {
    const h = handlers();
    const row = paletteItems('', [recent('a', 'Open letter')], ageOf).find((r) => r.id === id)!;
    runPaletteAction(row.run, h);
    for (const [name, fn] of Object.entries(h)) {
      if (name === handler) expect(fn).toHaveBeenCalledWith(...args);
      else expect(fn).not.toHaveBeenCalled();
    }
  });
});
