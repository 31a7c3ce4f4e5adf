import { describe, expect, it } from 'vitest';
import { newPanelItemId, shownItems, storedList, withAdded, withList, withRemoved, withText } from './storyLists';
import type { LettraMeta } from '../documents/types';

const item = (id: string, name: string, text = '') => ({ id, name, text });

describe('story lists', () => {
  it.each<[string, (list: unknown[]) => unknown[] | null, unknown[] | null]>([
    ['adding trims the name and starts with empty notes', (l) => withAdded(l, '  Mara Vell  ', 'n1'), [item('a', 'A'), item('n1', 'Mara Vell')]],
    ['adding a blank name adds nothing', (l) => withAdded(l, ' \t '), null],
    ['removing takes only that item', (l) => withRemoved(l, 0), []],
    ['notes go to that item only', (l) => withText(withAdded(l, 'B', 'b')!, 1, 'tall'), [item('a', 'A'), item('b', 'B', 'tall')]],
  ])('%s', (_name, change, after) => {
    expect(change([item('a', 'A')])).toEqual(after);
  });

  it('keeps the members of the record it does not know, and the other list', () => {
    const meta = { notes: [item('x', 'plot')], wordGoal: 80000 } as unknown as LettraMeta;
    const next = withList(meta, 'characters', [item('c', 'Mara')]);
    expect(next).toEqual({ notes: [item('x', 'plot')], wordGoal: 80000, characters: [item('c', 'Mara')] });
    expect(meta).toEqual({ notes: [item('x', 'plot')], wordGoal: 80000 });
  });

  it('reads a list that is not a list as none, and shows only the entries that are items', () => {
    expect(storedList({ characters: 'Mara' } as unknown as LettraMeta, 'characters')).toEqual([]);
    const stored = [null, 'x', item('a', 'A'), { name: 5 }];
    expect(shownItems(stored)).toEqual([
      { index: 2, item: item('a', 'A') },
      { index: 3, item: { id: '', name: '', text: '' } },
    ]);
    expect(withRemoved(stored, 2)).toEqual([null, 'x', { name: 5 }]);
  });

  it('makes ids of "n" and at most seven base-36 digits', () => {
    for (let i = 0; i < 50; i++) expect(newPanelItemId()).toMatch(/^n[0-9a-z]{1,7}$/);
  });
});
