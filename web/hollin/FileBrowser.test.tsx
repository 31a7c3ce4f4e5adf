import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { DirectoryEntry, UserFolders } from '../host/native';
import type { BrowserServices } from './browserSession';
import { FileBrowser } from './FileBrowser';

const ROOT = '/home/u/Documents/Pelmora Marlune';
const folders: UserFolders = { marlune: ROOT, documents: '/home/u/Documents', pictures: '', videos: '', downloads: '', desktop: '', home: '/home/u' };
const entry = (folder: string, name: string, over: Partial<DirectoryEntry> = {}): DirectoryEntry => ({
  name, path: `${folder}/${name}`, is_dir: false, size: 1536, modified: Date.now() / 1000 - 90, kind: 'other', ...over,
});
const listings: Record<string, DirectoryEntry[]> = {
  [ROOT]: [
    entry(ROOT, 'Work', { is_dir: true, kind: 'folder', size: 0 }),
    entry(ROOT, 'report.wydoc', { kind: 'lettra', size: 0 }),
    entry(ROOT, 'Reptiles.txt', { size: 1 }),
    entry(ROOT, 'plan.txt'),
  ],
  [`${ROOT}/Work`]: [entry(`${ROOT}/Work`, '2024', { is_dir: true, kind: 'folder' })],
  [`${ROOT}/Work/2024`]: [],
};

function services(): BrowserServices {
  return {
    userDirectories: async () => folders,
    defaultDocumentsDir: async () => ROOT,
    listDirectory: async (path) => listings[path] ?? [],
    cloudUploadFile: vi.fn(async () => 'id'),
    pickSuiteFile: async () => null,
    openExternal: vi.fn(),
    openDocumentFile: vi.fn(),
    loadAccount: async () => null,
    store: async () => ({ get: async () => undefined, set: async () => undefined }),
    alert: vi.fn(),
    webOfficeUrl: 'https://office.test',
  };
}

beforeAll(() => {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(800);
  vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockReturnValue(52);
});
afterAll(() => vi.restoreAllMocks());
afterEach(cleanup);

async function setup(over: Partial<BrowserServices> = {}) {
  let view!: ReturnType<typeof render>;
  const used = { ...services(), ...over };
  await act(async () => {
    view = render(<FileBrowser theme="light" onSetTheme={vi.fn()} onOpenDoc={vi.fn()} services={used} />);
  });
  const rows = () =>
    [...view.container.querySelectorAll('.sp-row')].map((r) => [
      r.querySelector('.sp-name')!.textContent,
      r.querySelector('.sp-size')!.textContent,
      r.querySelector('.sp-mod')!.textContent,
      r.querySelector('.sp-open')!.textContent,
    ]);
  const crumbs = () => [...view.container.querySelectorAll('.sp-crumb button')].map((b) => [b.textContent, (b as HTMLButtonElement).disabled]);
  return { view, rows, crumbs, used };
}

describe('FileBrowser', () => {
  it('lists the product folder with sizes, ages and the right buttons', async () => {
    const t = await setup();
    expect(t.rows()).toEqual([
      ['Work', '', '2m', 'Open'],
      ['report.wydoc', '—', '2m', 'Open'],
      ['Reptiles.txt', '1 B', '2m', 'Reveal'],
      ['plan.txt', '1.5 KB', '2m', 'Reveal'],
    ]);
    expect(t.view.container.querySelector('.sp-side-item.is-on')!.textContent).toContain('Marlune');
    expect(screen.getByPlaceholderText('Search Marlune')).toBeTruthy();
    expect(screen.getByTitle('Sign in to enable sync').textContent).toBe('Sync off');
  });

  it('searches the rows of the folder and says when nothing matches', async () => {
    const t = await setup();
    fireEvent.change(screen.getByLabelText('Search'), { target: { value: 'REP' } });
    expect(t.rows().map((r) => r[0])).toEqual(['report.wydoc', 'Reptiles.txt']);
    fireEvent.change(screen.getByLabelText('Search'), { target: { value: 'zzz' } });
    expect(screen.getByText('No matches')).toBeTruthy();
    expect(screen.getByText('Try a different search.')).toBeTruthy();
  });

  it('goes down by double-click and back up by the crumbs', async () => {
    const t = await setup();
    await act(async () => {
      fireEvent.doubleClick(t.view.container.querySelector('.sp-row')!);
    });
    await act(async () => {
      fireEvent.click(t.view.container.querySelector('.sp-row .sp-open')!);
    });
    expect(t.crumbs()).toEqual([
      ['Marlune', false],
      ['Work', false],
      ['2024', true],
    ]);
    expect(screen.getByText('Empty folder')).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByText('Work'));
    });
    expect(t.rows().map((r) => r[0])).toEqual(['2024']);
    expect(t.view.container.querySelector('.sp-foot')!.textContent).toBe(`${ROOT}/Work · double-click to open · folders to descend`);
  });

  it.each([
    ['a link made in another window', null, 'Sign in to enable sync', 'Sync this folder to Hollinet'],
    ['a sign-out made in another window', { id: 'u1', email: 'a@b.c', name: 'A', jwt: 'tok', linkedAt: 1 }, 'Sync this folder to Hollinet', 'Sign in to enable sync'],
  ])('the switch tells of %s once the user comes back to the window', async (_, first, before, after) => {
    let account: Awaited<ReturnType<BrowserServices['loadAccount']>> = first;
    await setup({ loadAccount: async () => account });
    const toggle = screen.getByTitle(before);
    account = first ? null : { id: 'u2', email: 'b@b.c', name: 'B', jwt: 'tok2', linkedAt: 2 };
    expect(toggle.title).toBe(before);
    await act(async () => {
      window.dispatchEvent(new Event('focus'));
    });
    expect(toggle.title).toBe(after);
    account = first;
    await act(async () => {
      fireEvent.pointerEnter(toggle);
    });
    expect(toggle.title).toBe(before);
  });

  it('with an account, the switch uploads the folder and marks its files', async () => {
    vi.useFakeTimers();
    try {
      const account = { id: 'u1', email: 'a@b.c', name: 'A', jwt: 'tok', linkedAt: 1 };
      const t = await setup({ loadAccount: async () => account });
      const toggle = screen.getByTitle('Sync this folder to Hollinet');
      await act(async () => {
        fireEvent.click(toggle);
        await vi.advanceTimersByTimeAsync(0);
      });
      expect(toggle.className).toBe('sp-sync-toggle is-on');
      expect(toggle.textContent).toBe('Sync on');
      expect(screen.getByText('Syncing 3/3…')).toBeTruthy();
      expect(t.used.cloudUploadFile).toHaveBeenCalledTimes(3);
      const marked = [...t.view.container.querySelectorAll('.sp-row')].filter((r) => r.querySelector('.sp-cloud-badge'));
      expect(marked.map((r) => r.querySelector('.sp-name')!.firstChild!.textContent)).toEqual(['report.wydoc', 'Reptiles.txt', 'plan.txt']);
      expect(screen.getAllByTitle('Synced to Hollinet')[0].textContent).toBe('☁ Synced');
      await act(async () => {
        await vi.advanceTimersByTimeAsync(1200);
      });
      expect(screen.queryByText(/Syncing/)).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});
