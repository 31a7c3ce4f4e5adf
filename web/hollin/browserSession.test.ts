import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DirectoryEntry, UserFolders } from '../host/native';
import type { Document } from '../documents/types';
import type { Account } from './account';
import { BrowserText, FileBrowserSession, PROGRESS_LINGER_MS, type BrowserServices } from './browserSession';

const HOME = '/home/u';
const MARLUNE = `${HOME}/Documents/Pelmora Marlune`;
const folders: UserFolders = {
  marlune: MARLUNE, documents: `${HOME}/Documents`, pictures: '', videos: '', downloads: '', desktop: '', home: HOME,
};
const account: Account = { id: 'u1', email: 'a@b.c', name: 'A', jwt: 'tok', linkedAt: 1 };

const file = (folder: string, name: string): DirectoryEntry => ({
  name, path: `${folder}/${name}`, is_dir: false, size: 10, modified: 1, kind: name.endsWith('.wysheet') ? 'tallix' : 'other',
});
const dir = (folder: string, name: string): DirectoryEntry => ({ ...file(folder, name), is_dir: true, size: 0, kind: 'folder' });

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (v: T) => void;
  reject: (e: unknown) => void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// A file system and a backend in memory. A listing or an upload can be held until the test lets it go.
function world(tree: Record<string, DirectoryEntry[]>) {
  const stored = new Map<string, unknown>();
  const uploads: string[] = [];
  const heldLists = new Map<string, Deferred<void>>();
  const heldUploads = new Map<string, Deferred<void>>();
  const failing = new Map<string, string>();
  let signedIn: Account | null = account;
  const services: BrowserServices = {
    userDirectories: vi.fn(async () => folders),
    defaultDocumentsDir: vi.fn(async () => MARLUNE),
    listDirectory: vi.fn(async (path: string) => {
      await heldLists.get(path)?.promise;
      const rows = tree[path];
      if (!rows) throw 'No such file or directory (os error 2)';
      return rows;
    }),
    cloudUploadFile: vi.fn(async (jwt: string, userId: string, path: string) => {
      expect([jwt, userId]).toEqual(['tok', 'u1']);
      await heldUploads.get(path)?.promise;
      const fault = failing.get(path);
      if (fault) throw fault;
      uploads.push(path);
      return 'id';
    }),
    pickSuiteFile: vi.fn(async () => null),
    openExternal: vi.fn(),
    openDocumentFile: vi.fn(async (path: string) => ({ id: 'd1', kind: 'tallix', path }) as unknown as Document),
    loadAccount: vi.fn(async () => signedIn),
    store: async () => ({
      get: async (key: string) => stored.get(key),
      set: async (key: string, value: unknown) => {
        stored.set(key, structuredClone(value));
      },
    }),
    alert: vi.fn(),
    webOfficeUrl: 'https://office.test',
  };
  const opened: Document[] = [];
  const session = new FileBrowserSession(services, (doc) => opened.push(doc));
  const hold = (map: Map<string, Deferred<void>>, path: string) => {
    const d = deferred<void>();
    map.set(path, d);
    return () => {
      map.delete(path);
      d.resolve();
    };
  };
  return {
    session,
    services,
    stored,
    uploads,
    opened,
    state: () => session.getState(),
    holdList: (path: string) => hold(heldLists, path),
    holdUpload: (path: string) => hold(heldUploads, path),
    fail: (path: string, text: string) => failing.set(path, text),
    signOut: () => (signedIn = null),
    settle: () => vi.advanceTimersByTimeAsync(0),
  };
}

const A = `${MARLUNE}/A`;
const B = `${MARLUNE}/B`;
const tree = {
  [MARLUNE]: [dir(MARLUNE, 'A'), dir(MARLUNE, 'B'), file(MARLUNE, 'one.txt')],
  [A]: ['a1.txt', 'a2.txt', 'a3.txt'].map((n) => file(A, n)),
  [B]: [dir(B, 'sub'), ...['b1.txt', 'b2.txt'].map((n) => file(B, n))],
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

async function started(t: Record<string, DirectoryEntry[]> = tree) {
  const w = world(t);
  await w.session.start();
  await w.settle();
  return w;
}

describe('starting', () => {
  it('opens on the place Marlune at the product folder with the stored values', async () => {
    const w = world(tree);
    w.stored.set('hollin_custom_folders', [{ id: 'cf-1', label: 'Work', path: '/w' }]);
    w.stored.set('hollin_sync_roots', { marlune: true });
    await w.session.start();
    await w.settle();
    expect(w.state()).toMatchObject({ placeId: 'marlune', folder: MARLUNE, loading: false, switches: { marlune: true }, account });
    expect(w.state().rows.map((r) => r.name)).toEqual(['A', 'B', 'one.txt']);
    expect(w.session.places().map((p) => p.id)).toEqual(['marlune', 'documents', 'cf-1']);
  });

  it('reports user folders that cannot be resolved and reads nothing after them', async () => {
    const w = world(tree);
    vi.mocked(w.services.userDirectories).mockRejectedValue('no runtime');
    await w.session.start();
    expect(w.state()).toMatchObject({ error: "Couldn't resolve your user folders. no runtime", loading: false, account: null });
    expect(w.services.listDirectory).not.toHaveBeenCalled();
  });

  it('reports a folder that cannot be listed', async () => {
    const w = await started({});
    expect(w.state()).toMatchObject({ rows: [], loading: false, error: "Couldn't read this folder. No such file or directory (os error 2)" });
  });
});

describe('browsing', () => {
  it('shows only the answer for the folder asked last', async () => {
    const w = await started();
    const releaseA = w.holdList(A);
    void w.session.openRow(dir(MARLUNE, 'A'));
    void w.session.openRow(dir(MARLUNE, 'B'));
    await w.settle();
    releaseA();
    await w.settle();
    expect(w.state().folder).toBe(B);
    expect(w.state().rows.map((r) => r.name)).toEqual(['sub', 'b1.txt', 'b2.txt']);
  });

  it('opens suite documents in a tab, other files with the system, and alerts on a bad document', async () => {
    const w = await started();
    await w.session.openRow(file(A, 'budget.wysheet'));
    expect(w.opened.map((d) => d.path)).toEqual([`${A}/budget.wysheet`]);
    await w.session.openRow(file(A, 'a1.txt'));
    expect(w.services.openExternal).toHaveBeenCalledWith(`${A}/a1.txt`);
    vi.mocked(w.services.openDocumentFile).mockRejectedValueOnce(new SyntaxError('bad'));
    await w.session.openRow(file(A, 'broken.wysheet'));
    expect(w.services.alert).toHaveBeenCalledWith("Couldn't open that file as a Marlune document.");
    expect(w.opened).toHaveLength(1);
  });

  it('adds an own folder from a picked file, stores it, and falls back to Marlune when the current one goes', async () => {
    const w = await started();
    vi.mocked(w.services.pickSuiteFile).mockResolvedValueOnce(`${A}/plan.wydoc`).mockResolvedValueOnce('/top.wydoc');
    await w.session.addFolder();
    await w.session.addFolder();
    await w.settle();
    const custom = w.state().custom;
    expect(custom.map((f) => [f.label, f.path])).toEqual([['A', A], ['/', '/']]);
    expect(w.stored.get('hollin_custom_folders')).toEqual(custom);
    w.session.choosePlace(custom[0].id);
    await w.settle();
    expect(w.state().folder).toBe(A);
    w.session.removeFolder(custom[0].id);
    await w.settle();
    expect(w.state()).toMatchObject({ placeId: 'marlune', folder: MARLUNE });
    expect(w.stored.get('hollin_custom_folders')).toEqual([custom[1]]);
  });
});

describe('upload runs', () => {
  it('uploads the files of the folder, marks them and lets the progress go 1.2 s after', async () => {
    const w = await started();
    w.session.openRow(dir(MARLUNE, 'A'));
    await w.settle();
    await w.session.flipSync();
    expect(w.uploads).toEqual(['a1.txt', 'a2.txt', 'a3.txt'].map((n) => `${A}/${n}`));
    expect([...w.state().synced]).toEqual(['a1.txt', 'a2.txt', 'a3.txt']);
    expect(w.state().progress).toEqual({ done: 3, total: 3 });
    expect(w.stored.get('hollin_sync_roots')).toEqual({ marlune: true });
    await vi.advanceTimersByTimeAsync(PROGRESS_LINGER_MS - 1);
    expect(w.state().progress).not.toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(w.state().progress).toBeNull();
  });

  type Case = [name: string, act: (w: ReturnType<typeof world>) => Promise<void>, uploads: string[], error: string | null];
  const cases: Case[] = [
    [
      'a switch flipped while the folder is still loading waits for that listing',
      async (w) => {
        const release = w.holdList(A);
        void w.session.openRow(dir(MARLUNE, 'A'));
        const run = w.session.flipSync();
        release();
        await run;
      },
      [`${A}/a1.txt`, `${A}/a2.txt`, `${A}/a3.txt`],
      null,
    ],
    [
      'a stale listing answer never feeds a run',
      async (w) => {
        const releaseA = w.holdList(A);
        void w.session.openRow(dir(MARLUNE, 'A'));
        void w.session.openRow(dir(MARLUNE, 'B'));
        await w.settle();
        releaseA();
        await w.settle();
        await w.session.flipSync();
      },
      [`${B}/b1.txt`, `${B}/b2.txt`],
      null,
    ],
    [
      'a second switch-on during a run waits for the first and sends its own folder',
      async (w) => {
        void w.session.openRow(dir(MARLUNE, 'A'));
        await w.settle();
        const release = w.holdUpload(`${A}/a1.txt`);
        const first = w.session.flipSync();
        await w.settle();
        // Another place's folder, shown while the first run waits.
        w.session.choosePlace('documents');
        const second = w.session.flipSync();
        await w.settle();
        expect(w.uploads).toEqual([]);
        release();
        await Promise.all([first, second]);
      },
      [`${A}/a1.txt`, `${A}/a2.txt`, `${A}/a3.txt`, `${HOME}/Documents/d1.txt`],
      null,
    ],
    [
      'a failure stops the run with its text',
      async (w) => {
        void w.session.openRow(dir(MARLUNE, 'A'));
        await w.settle();
        w.fail(`${A}/a2.txt`, '401 — upload rejected');
        await w.session.flipSync();
        expect(w.state().progress).toEqual({ done: 2, total: 3 });
        expect([...w.state().synced]).toEqual(['a1.txt']);
        expect(w.state().switches.marlune).toBe(true);
      },
      [`${A}/a1.txt`],
      BrowserText.syncStopped('a2.txt', '401 — upload rejected'),
    ],
    [
      'a sign-out during a run stops it',
      async (w) => {
        void w.session.openRow(dir(MARLUNE, 'A'));
        await w.settle();
        const release = w.holdUpload(`${A}/a1.txt`);
        const run = w.session.flipSync();
        await w.settle();
        w.signOut();
        release();
        await run;
      },
      [`${A}/a1.txt`],
      null,
    ],
    [
      'closing the browser sends nothing new',
      async (w) => {
        void w.session.openRow(dir(MARLUNE, 'A'));
        await w.settle();
        const release = w.holdUpload(`${A}/a1.txt`);
        const run = w.session.flipSync();
        await w.settle();
        w.session.close();
        release();
        await run;
      },
      [`${A}/a1.txt`],
      null,
    ],
    [
      'a folder with only subfolders sends nothing and shows no progress',
      async (w) => {
        await w.session.flipSync();
        expect(w.state().progress).toBeNull();
      },
      [],
      null,
    ],
  ];

  it.each(cases)('%s', async (_, act, uploads, error) => {
    const w = await started({ ...tree, [MARLUNE]: [dir(MARLUNE, 'A'), dir(MARLUNE, 'B')], [`${HOME}/Documents`]: [file(`${HOME}/Documents`, 'd1.txt')] });
    await act(w);
    expect(w.uploads).toEqual(uploads);
    expect(w.state().error).toBe(error);
  });

  it('turning a switch off uploads nothing, and on again uploads the folder again', async () => {
    const w = await started();
    await w.session.flipSync();
    await w.session.flipSync();
    expect(w.state().switches.marlune).toBe(false);
    await w.session.flipSync();
    expect(w.uploads).toEqual([`${MARLUNE}/one.txt`, `${MARLUNE}/one.txt`]);
  });

  it('without an account opens the link page, says so and leaves the switch', async () => {
    const w = await started();
    w.signOut();
    await w.session.flipSync();
    await w.settle();
    expect(w.services.openExternal).toHaveBeenCalledWith('https://office.test/desktop-link');
    expect(w.state().error).toBe(BrowserText.signInFirst);
    expect(w.state().switches.marlune).toBeUndefined();
    expect(w.uploads).toEqual([]);
  });
});
