import { describe, expect, it } from 'vitest';
import type { UserFolders } from '../host/native';
import {
  appOfRow, breadcrumbs, folderLabel, folderOfFile, formatAge, formatSize, newFolderId, standardPlaces, storedCustomFolders,
  storedSwitches, type Place,
} from './places';

describe('formatSize', () => {
  it.each([
    [0, '—'],
    [undefined, '—'],
    [1, '1 B'],
    [512, '512 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1048535, '1024.0 KB'],
    [1048576, '1.0 MB'],
    [1024 ** 3 * 1.25, '1.3 GB'],
    [1024 ** 4 * 3, '3072.0 GB'],
  ])('%s bytes read %j', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});

describe('formatAge', () => {
  const now = 2_000_000_000_000;
  const ago = (s: number) => now / 1000 - s;
  it.each([
    [45, 'just now'],
    [-30, 'just now'],
    [60, '1m'],
    [90, '2m'],
    [3570, '60m'],
    [3600, '1h'],
    [23.6 * 3600, '24h'],
    [86_400, '1d'],
    [2_592_000 - 1, '30d'],
    [2_592_000, '1mo'],
    [31_536_000 - 1, '12mo'],
    [400 * 86_400, '1y'],
  ])('%s s ago reads %j', (seconds, text) => {
    expect(formatAge(ago(seconds), now)).toBe(text);
  });

  it('shows nothing for no time', () => {
    expect(formatAge(0, now)).toBe('');
  });
});

describe('the kind to app table', () => {
  it.each([
    ['lettra', 'lettra'],
    ['ravelle', 'ravelle'],
    ['tallix', 'tallix'],
    ['note', 'jotta'],
    ['folder', null],
    ['other', null],
    ['hollin', null],
    [undefined, null],
  ])('%s -> %s', (kind, app) => {
    expect(appOfRow(kind)).toBe(app);
  });
});

const folders: UserFolders = {
  marlune: '/home/u/Documents/Pelmora Marlune',
  documents: '/home/u/Documents',
  pictures: '',
  videos: '/home/u/Videos',
  downloads: '',
  desktop: '/home/u/Desktop',
  home: '/home/u',
};

describe('places', () => {
  it('shows the standard places that have a folder, in their order, without home', () => {
    expect(standardPlaces(folders).map((p) => [p.id, p.label, p.icon])).toEqual([
      ['marlune', 'Marlune', 'cloud'],
      ['documents', 'Documents', 'document'],
      ['videos', 'Videos', 'video'],
      ['desktop', 'Desktop', 'monitor'],
    ]);
    expect(standardPlaces(folders)[0].second).toBe('Your docs · slides · sheets · notes');
    expect(standardPlaces(null)).toEqual([]);
  });

  it('reads only well-formed stored values', () => {
    expect(storedCustomFolders([{ id: 'cf-1', label: 'W', path: '/w' }, { id: 3 }, null, 'x'])).toEqual([{ id: 'cf-1', label: 'W', path: '/w' }]);
    expect(storedCustomFolders({})).toEqual([]);
    expect(storedSwitches({ marlune: true, x: 'yes', d: false })).toEqual({ marlune: true, d: false });
    expect(storedSwitches([true])).toEqual({});
  });
});

describe('breadcrumbs', () => {
  const docs: Place = { id: 'documents', label: 'Documents', path: '/home/u/Documents', icon: 'document' };
  it.each([
    ['the top of the place', '/home/u/Documents', [['Documents', '/home/u/Documents']]],
    ['no folder', '', [['Documents', '/home/u/Documents']]],
    [
      'two levels down',
      '/home/u/Documents/Work/2024',
      [
        ['Documents', '/home/u/Documents'],
        ['Work', '/home/u/Documents/Work'],
        ['2024', '/home/u/Documents/Work/2024'],
      ],
    ],
    [
      'a backslash in a name',
      '/home/u/Documents/a\\b',
      [
        ['Documents', '/home/u/Documents'],
        ['a\\b', '/home/u/Documents/a\\b'],
      ],
    ],
    [
      'a sibling that shares the prefix',
      '/home/u/Documents2/x',
      [
        ['Documents', '/home/u/Documents'],
        ['home', '/home'],
        ['u', '/home/u'],
        ['Documents2', '/home/u/Documents2'],
        ['x', '/home/u/Documents2/x'],
      ],
    ],
  ])('%s', (_, folder, crumbs) => {
    expect(breadcrumbs(docs, folder).map((c) => [c.label, c.path])).toEqual(crumbs);
  });

  it('starts below a root of "/"', () => {
    const root: Place = { id: 'cf-1', label: '/', path: '/', icon: 'hash' };
    expect(breadcrumbs(root, '/etc/x').map((c) => c.path)).toEqual(['/', '/etc', '/etc/x']);
  });

  it('has none without a place', () => {
    expect(breadcrumbs(null, '/x')).toEqual([]);
  });
});

describe('an own folder from a picked file', () => {
  it.each([
    ['/home/u/Work/plan.wydoc', '/home/u/Work', 'Work'],
    ['/plan.wydoc', '/', '/'],
    ['/home/u/Work/a\\b.wydoc', '/home/u/Work', 'Work'],
    ['/home/u/Work/', '/home/u/Work/', 'Work'],
    ['plan.wydoc', 'plan.wydoc', 'plan.wydoc'],
  ])('%s gives the folder %s labelled %s', (file, folder, label) => {
    expect(folderOfFile(file)).toBe(folder);
    expect(folderLabel(folderOfFile(file))).toBe(label);
  });

  it('makes ids of "cf-" and up to six base-36 characters', () => {
    expect(newFolderId(() => 0.123456789)).toBe('cf-' + (0.123456789).toString(36).slice(2, 8));
    expect(newFolderId(() => 0.5)).toBe('cf-i');
    expect(newFolderId()).toMatch(/^cf-[0-9a-z]{0,6}$/);
  });
});
