import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RecentEntry } from '../documents/types';
import { AppHome } from './AppHome';

// An in-memory recents list behind the documents services the home calls.
const docs = vi.hoisted(() => ({
  list: [] as RecentEntry[],
  files: new Set<string>(),
  loadRecents: vi.fn(),
  removeRecent: vi.fn(),
  openDocumentFile: vi.fn(),
  pickSuiteFile: vi.fn(),
}));
vi.mock('../documents/model', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/model')>()),
  loadRecents: docs.loadRecents,
  removeRecent: docs.removeRecent,
  openDocumentFile: docs.openDocumentFile,
}));
vi.mock('../host/native', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../host/native')>()),
  pickSuiteFile: docs.pickSuiteFile,
}));

const recent = (id: string, kind: RecentEntry['kind'], title: string, cloud = false): RecentEntry => ({
  id,
  kind,
  title,
  updated: Date.now(),
  path: `/d/${id}`,
  cloud,
});

beforeEach(() => {
  vi.clearAllMocks();
  docs.list = [
    recent('t1', 'tallix', 'Budget', true),
    recent('l1', 'lettra', 'Letter'),
    recent('t2', 'tallix', 'Stock'),
  ];
  docs.files = new Set(['/d/t1', '/d/l1']);
  docs.loadRecents.mockImplementation(async () => [...docs.list]);
  docs.removeRecent.mockImplementation(async (id: string) => {
    docs.list = docs.list.filter((e) => e.id !== id);
  });
  docs.openDocumentFile.mockImplementation(async (path: string) => {
    if (!docs.files.has(path)) throw 'No such file or directory (os error 2)';
    return { kind: 'tallix', path };
  });
  vi.spyOn(window, 'alert').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

async function setup(app = 'tallix') {
  const props = { onSetTheme: vi.fn(), onNew: vi.fn(), onOpen: vi.fn(), onOpenDoc: vi.fn() };
  await act(async () => {
    render(<AppHome app={app} theme="dark" {...props} />);
  });
  return props;
}

const cardTitles = () => [...document.querySelectorAll('.doc .dt')].map((c) => c.textContent);
const card = (title: string) => screen.getByText(title).closest('.doc') as HTMLElement;

describe('AppHome', () => {
  it('shows only its kind, with the badge of each entry', async () => {
    await setup();
    expect(cardTitles()).toEqual(['Budget', 'Stock']);
    expect(within(card('Budget')).getByText('CLOUD')).toBeTruthy();
    expect(within(card('Stock')).getByText('LOCAL')).toBeTruthy();
  });

  it('a card whose file still opens is handed to the root as it was read', async () => {
    const props = await setup();
    await act(async () => fireEvent.click(card('Budget')));
    expect(docs.openDocumentFile.mock.calls).toEqual([['/d/t1']]);
    expect(props.onOpenDoc.mock.calls).toEqual([[{ kind: 'tallix', path: '/d/t1' }]]);
    expect(props.onOpen).not.toHaveBeenCalled();
    expect(window.alert).not.toHaveBeenCalled();
  });

  it('a card whose file is gone alerts once and disappears, also on a double click', async () => {
    const props = await setup();
    await act(async () => {
      fireEvent.click(card('Stock'));
      fireEvent.click(card('Stock'));
    });
    expect(window.alert).toHaveBeenCalledTimes(1);
    expect(window.alert).toHaveBeenCalledWith("Couldn't open this file — it may have been moved or deleted.");
    expect(docs.list.map((e) => e.id)).toEqual(['t1', 'l1']);
    expect(cardTitles()).toEqual(['Budget']);
    expect(props.onOpen).not.toHaveBeenCalled();
    expect(props.onOpenDoc).not.toHaveBeenCalled();
  });

  it('✕ removes the card without opening it', async () => {
    const props = await setup();
    await act(async () => fireEvent.click(within(card('Budget')).getByTitle('Remove from recents')));
    expect(cardTitles()).toEqual(['Stock']);
    expect(docs.openDocumentFile).not.toHaveBeenCalled();
    expect(props.onOpen).not.toHaveBeenCalled();
    expect(props.onOpenDoc).not.toHaveBeenCalled();
  });

  it('empty states for no match and for no documents', async () => {
    await setup();
    fireEvent.change(screen.getByPlaceholderText('Search recent tallix'), { target: { value: 'zzz' } });
    expect(screen.getByText('No matches')).toBeTruthy();
    expect(screen.getByText('Try a different search.')).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText('Search recent tallix'), { target: { value: '' } });
    expect(cardTitles()).toEqual(['Budget', 'Stock']);
    cleanup();
    docs.list = [];
    await setup();
    expect(screen.getByText('Nothing here yet')).toBeTruthy();
    expect(screen.getByText('Create your first tallix from a preset or template below.')).toBeTruthy();
  });

  it('templates start a document from sample content; the dialog from the empty preset', async () => {
    const props = await setup();
    const templates = document.querySelector('.ah-tplgrid') as HTMLElement;
    expect([...templates.querySelectorAll('.pt')].map((p) => p.textContent)).toEqual([
      'Inventory', 'Sales', 'Real estate', 'Attendance',
    ]);
    fireEvent.click(within(templates).getByText('Sales'));
    expect(props.onNew).toHaveBeenLastCalledWith('sales', true);

    fireEvent.click(screen.getByRole('button', { name: '+ New spreadsheet' }));
    const dialog = screen.getByRole('dialog', { name: 'New tallix' });
    expect([...dialog.querySelectorAll('.pt')].map((p) => p.textContent)).toEqual([
      'Spreadsheet', 'Inventory', 'Sales', 'Real estate', 'Attendance',
    ]);
    fireEvent.click(within(dialog).getByText('Spreadsheet'));
    expect(props.onNew).toHaveBeenLastCalledWith('spreadsheet', false);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('the dialog takes the focus when it opens and gives it back when it closes', async () => {
    await setup('lettra');
    const opener = screen.getByRole('button', { name: '+ New document' });
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole('dialog');
    expect(dialog.contains(document.activeElement)).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(document.activeElement).toBe(opener);
  });

  it('the dialog closes by Cancel and by its backdrop, not by a click on the card', async () => {
    await setup('lettra');
    fireEvent.click(screen.getByRole('button', { name: '+ New document' }));
    fireEvent.click(screen.getByRole('dialog'));
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.click(document.querySelector('.modal-bg')!);
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '+ New document' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('the theme button asks for the other theme; "Open a file" hands on a chosen path only', async () => {
    const props = await setup();
    fireEvent.click(screen.getByTitle('Toggle theme'));
    expect(props.onSetTheme).toHaveBeenCalledWith('light');
    docs.pickSuiteFile.mockResolvedValueOnce(null).mockResolvedValueOnce('/x/a.wysheet').mockRejectedValueOnce('no dialog');
    for (let i = 0; i < 3; i++) {
      await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Open a file' })));
    }
    expect(props.onOpen.mock.calls).toEqual([['/x/a.wysheet']]);
  });
});
