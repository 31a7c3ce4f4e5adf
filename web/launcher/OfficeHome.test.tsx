import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import deployment from '../../config/deployment.json';
import type { RecentEntry } from '../documents/types';
import type { AccountLink, LinkedAccount } from './account';
import { OfficeHome } from './OfficeHome';

// An in-memory recents list, and an account link that keeps its account in memory.
const docs = vi.hoisted(() => ({
  values: new Map<string, unknown>(),
  failing: false,
  openExternal: vi.fn(async () => {}),
}));
vi.mock('../documents/model', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/model')>()),
  loadRecents: async () => {
    if (docs.failing) throw 'store unavailable';
    return (docs.values.get('recents') as RecentEntry[] | undefined) ?? [];
  },
}));
vi.mock('../host/native', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../host/native')>()),
  openExternal: docs.openExternal,
}));

let linked: LinkedAccount | null;
const accountLink: AccountLink = {
  load: vi.fn(async () => linked),
  signOut: vi.fn(async () => {
    linked = null;
  }),
  Dialog: ({ onLinked, onCancel }) => (
    <div role="dialog" aria-label="link">
      <button type="button" onClick={() => onLinked((linked = { name: 'Ada Lovelace', email: 'ada@pelmora.com' }))}>
        link
      </button>
      <button type="button" onClick={onCancel}>
        cancel
      </button>
    </div>
  ),
};

const recent = (id: string, kind: string, title: string): RecentEntry =>
  ({ id, kind, title, updated: Date.now(), path: `/d/${id}`, cloud: false }) as RecentEntry;

beforeEach(() => {
  docs.values = new Map();
  docs.failing = false;
  docs.openExternal.mockClear();
  linked = null;
  vi.mocked(accountLink.signOut).mockClear();
});
afterEach(cleanup);

async function setup() {
  const props = { onOpenLocal: vi.fn(), onLaunch: vi.fn(), accountLink };
  await act(async () => {
    render(<OfficeHome {...props} />);
  });
  return props;
}

const rows = () =>
  [...document.querySelectorAll('.oh-recent')].map((r) => [
    r.querySelector('svg')?.getAttribute('aria-label') ?? null,
    r.querySelector('.oh-rt')!.textContent,
    r.querySelector('.oh-rs')!.textContent,
  ]);

describe('OfficeHome', () => {
  it('offers the four tiles in order and Jotta in the bar', async () => {
    const props = await setup();
    const tiles = [...document.querySelectorAll('.oh-tile')];
    expect(tiles.map((t) => [t.querySelector('.oh-name')!.textContent, t.querySelector('.oh-tag')!.textContent])).toEqual([
      ['Lettra', 'Documents, letters, reports'],
      ['Ravelle', 'Presentations and pitches'],
      ['Tallix', 'Spreadsheets and calculations'],
      ['Hollin', 'Your files in the cloud'],
    ]);
    fireEvent.click(tiles[2]);
    fireEvent.click(screen.getByTitle('Jotta'));
    expect(props.onLaunch.mock.calls).toEqual([['tallix'], ['jotta']]);
  });

  it('lists recents of every kind with their mark and noun, and opens their path', async () => {
    docs.values.set('recents', [
      recent('n', 'note', 'Ideas'),
      recent('x', 'folder', 'Odd'),
      recent('l', 'lettra', ''),
    ]);
    const props = await setup();
    expect(screen.getByRole('heading', { name: 'Recent across the suite' })).toBeTruthy();
    expect(rows()).toEqual([
      ['Jotta', 'Ideas', 'Note · just now'],
      [null, 'Odd', ' · just now'],
      ['Lettra', 'Untitled', 'Document · just now'],
    ]);
    fireEvent.click(screen.getByText('Ideas'));
    expect(props.onOpenLocal).toHaveBeenCalledWith('/d/n');
  });

  it('the search filters recents only, eight at most; no match hides the section', async () => {
    docs.values.set('recents', Array.from({ length: 10 }, (_, i) => recent(`r${i}`, 'tallix', `report ${i}`)));
    await setup();
    const search = screen.getByPlaceholderText('Search recents and apps');
    fireEvent.change(search, { target: { value: 'REPORT' } });
    expect(rows()).toHaveLength(8);
    fireEvent.change(search, { target: { value: 'zzz' } });
    expect(screen.queryByText('Recent across the suite')).toBeNull();
    expect(document.querySelectorAll('.oh-tile')).toHaveLength(4);
  });

  it('an unreadable store shows "Sign in" and no recents, without a message', async () => {
    docs.failing = true;
    await setup();
    expect(screen.getByRole('button', { name: 'Sign in' }).getAttribute('title')).toBe(
      'Link this desktop to your Marlune account',
    );
    expect(screen.queryByText('Recent across the suite')).toBeNull();
  });

  it('a stored account shows the chip; its menu opens the web and signs out', async () => {
    linked = { email: 'mira.k@pelmora.com', name: '' };
    await setup();
    const chip = screen.getByTitle('mira.k@pelmora.com');
    expect(chip.querySelector('.oh-acct-name')!.textContent).toBe('mira.k');
    expect(chip.querySelector('.oh-acct-avatar')!.textContent).toBe('M');
    fireEvent.click(chip);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Open account on the web' }));
    expect(docs.openExternal).toHaveBeenCalledWith(`${deployment.webOfficeUrl}/home`);
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.click(chip);
    await act(async () => fireEvent.click(screen.getByRole('menuitem', { name: 'Sign out of this desktop' })));
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeTruthy();
    expect(screen.queryByRole('menu')).toBeNull();
    expect(accountLink.signOut).toHaveBeenCalledTimes(1);
  });

  it('"Sign in" opens the link dialog handed in; a cancel closes it, a link shows the chip', async () => {
    await setup();
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    fireEvent.click(screen.getByRole('button', { name: 'cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    fireEvent.click(screen.getByRole('button', { name: 'link' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByTitle('ada@pelmora.com').querySelector('.oh-acct-name')!.textContent).toBe('Ada Lovelace');
  });
});
