import { describe, expect, it, vi } from 'vitest';
import type { RecentEntry } from '../documents/types';
import { DocumentTooLargeError, TooLargeText } from '../documents/openLimits';
import { MISSING_FILE_ALERT, appRecents, officeRecents, reopenRecent } from './recents';

const recent = (id: string, kind: RecentEntry['kind'], title: string): RecentEntry => ({
  id,
  kind,
  title,
  updated: 0,
  path: `/d/${id}`,
  cloud: false,
});

const many = (n: number, kind: RecentEntry['kind'], title = 'Report') =>
  Array.from({ length: n }, (_, i) => recent(`${kind}${i}`, kind, `${title} ${i}`));

const MIXED: RecentEntry[] = [
  recent('l1', 'lettra', 'Cover letter'),
  recent('t1', 'tallix', 'Budget 2027'),
  recent('n1', 'note', 'letter ideas'),
  recent('r1', 'ravelle', 'Pitch'),
  recent('l2', 'lettra', 'Minutes'),
  recent('l3', 'lettra', ''),
];

const ids = (list: RecentEntry[]) => list.map((e) => e.id);

describe('appRecents', () => {
  it.each<[string, string, string, string[]]>([
    ['only the app kind, in stored order', 'lettra', '', ['l1', 'l2', 'l3']],
    ['the query ignores case', 'lettra', 'LETTER', ['l1']],
    ['notes never show on Lettra', 'lettra', 'ideas', []],
    ['a query of one space needs a space in the title', 'lettra', ' ', ['l1']],
    ['an empty title never matches a query', 'lettra', 'untitled', []],
    ['Tallix keeps its own', 'tallix', '', ['t1']],
  ])('%s', (_name, kind, query, expected) => {
    expect(ids(appRecents(MIXED, kind, query))).toEqual(expected);
  });

  it('thirteen recents of the kind give the newest twelve', () => {
    const list = [...many(13, 'lettra'), ...many(3, 'ravelle')];
    expect(ids(appRecents(list, 'lettra', ''))).toEqual(ids(many(12, 'lettra')));
  });

  it('a title that is not text counts as empty', () => {
    const odd = { ...recent('x', 'lettra', ''), title: 7 } as unknown as RecentEntry;
    expect(ids(appRecents([odd], 'lettra', ''))).toEqual(['x']);
    expect(ids(appRecents([odd], 'lettra', '7'))).toEqual([]);
  });
});

describe('officeRecents', () => {
  it.each<[string, string, string[]]>([
    ['every kind', '', ['l1', 't1', 'n1', 'r1', 'l2', 'l3']],
    ['titles of any kind, case ignored', 'Letter', ['l1', 'n1']],
    ['nothing matches', 'zzz', []],
  ])('%s', (_name, query, expected) => {
    expect(ids(officeRecents(MIXED, query))).toEqual(expected);
  });

  it('ten matches show as eight', () => {
    expect(officeRecents(many(10, 'tallix'), 'report')).toHaveLength(8);
  });
});

describe('reopenRecent', () => {
  const deps = (check: () => Promise<unknown>, remove = vi.fn(async () => {})) => {
    const calls: string[] = [];
    return {
      calls,
      deps: {
        check: vi.fn(async (path: string) => {
          calls.push(`check ${path}`);
          return check();
        }),
        open: vi.fn((checked: unknown) => calls.push(`open ${JSON.stringify(checked)}`)),
        alert: vi.fn((msg: string) => calls.push(`alert ${msg}`)),
        remove: vi.fn(async (id: string) => {
          calls.push(`remove ${id}`);
          return remove();
        }),
        reload: vi.fn(async () => {
          calls.push('reload');
        }),
      },
    };
  };

  it('a file that still opens is handed on as it was read and stays in the list', async () => {
    const { calls, deps: d } = deps(async () => ({ kind: 'lettra' }));
    await expect(reopenRecent(recent('l1', 'lettra', 'A'), d)).resolves.toBe('opened');
    expect(calls).toEqual(['check /d/l1', 'open {"kind":"lettra"}']);
  });

  it.each([
    ['a missing file', 'No such file or directory (os error 2)'],
    ['text that is not JSON', new SyntaxError('Unexpected token')],
  ])('%s: the alert once, then the entry is removed and the list read again', async (_name, failure) => {
    const { calls, deps: d } = deps(async () => Promise.reject(failure));
    await expect(reopenRecent(recent('l1', 'lettra', 'A'), d)).resolves.toBe('removed');
    expect(calls).toEqual(['check /d/l1', `alert ${MISSING_FILE_ALERT}`, 'remove l1', 'reload']);
  });

  it('a file refused for its size says why and keeps its entry', async () => {
    const { calls, deps: d } = deps(async () => Promise.reject(new DocumentTooLargeError(TooLargeText.deck)));
    await expect(reopenRecent(recent('r1', 'ravelle', 'A'), d)).resolves.toBe('refused');
    expect(calls).toEqual(['check /d/r1', "alert Couldn't open that file as a Marlune document. Its slides hold more than 6,000 elements."]);
  });

  it('a store that cannot be loaded still ends in a reload, never a throw', async () => {
    const { calls, deps: d } = deps(
      async () => Promise.reject('gone'),
      vi.fn(async () => Promise.reject('store unavailable')),
    );
    await expect(reopenRecent(recent('l1', 'lettra', 'A'), d)).resolves.toBe('removed');
    expect(calls.at(-1)).toBe('reload');
  });
});
