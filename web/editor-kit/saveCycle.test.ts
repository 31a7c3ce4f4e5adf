import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { onDocumentChanged } from '../documents/model';
import type { Document, LettraDocument } from '../documents/types';
import { afterNextPaint, createSaveCycle, fileName, PAINT_WAIT_MOST_MS, type SaveCycleOptions, type SaveServices } from './saveCycle';
import { flushPendingSaves, hasPendingSaves } from './pendingSaves';

const reported = vi.hoisted(() => [] as boolean[]);
vi.mock('../host/native', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../host/native')>()),
  reportSavesPending: async (pending: boolean) => void reported.push(pending),
}));

function lettraDoc(path: string | null, title = 'Report'): LettraDocument {
  return { id: 'd1', kind: 'lettra', preset: 'document', title, updated: 1, path, cloud: false, body: '<p>old</p>', meta: {} };
}

interface Rig {
  doc: Document;
  statuses: string[];
  writes: Document[];
  state: { title: string; body: string };
  saveDocument: Mock<(doc: Document) => Promise<void>>;
  pickSaveTarget: Mock<(name: string, ext: string, label: string) => Promise<string | null>>;
  openExternal: Mock<(target: string) => void>;
}

function rig(doc: Document, overrides: Partial<SaveCycleOptions> = {}, services: Partial<SaveServices> = {}) {
  const r: Rig = {
    doc,
    statuses: [],
    writes: [],
    state: { title: doc.title ?? '', body: '<p>old</p>' },
    saveDocument: vi.fn(async (d: Document) => {
      r.writes.push(structuredClone(d));
    }),
    pickSaveTarget: vi.fn(async () => null as string | null),
    openExternal: vi.fn(),
  };
  const cycle = createSaveCycle({
    doc,
    untitledTitle: 'Untitled document',
    extension: 'wydoc',
    noun: 'Document',
    watchTitleWithoutPath: true,
    title: () => r.state.title,
    snapshot: () => ({ body: r.state.body, meta: { notes: [] } }),
    onStatus: (s) => r.statuses.push(s),
    services: {
      saveDocument: r.saveDocument,
      pickSaveTarget: r.pickSaveTarget,
      openExternal: r.openExternal,
      webOfficeUrl: 'http://127.0.0.1:9/office',
      ...services,
    },
    ...overrides,
  });
  return { cycle, r };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(async () => {
  await flushPendingSaves();
  vi.useRealTimers();
});

describe('the save cycle', () => {
  it('rewrites a saved document 600 ms after opening', async () => {
    const { cycle, r } = rig(lettraDoc('/home/u/Pelmora Marlune/Report.wydoc'));
    expect(cycle.status).toBe('Saved');
    cycle.opened();
    await vi.advanceTimersByTimeAsync(599);
    expect(r.writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.statuses).toEqual(['Editing…', 'Saved · Report.wydoc']);
    expect(r.writes).toHaveLength(1);
    expect(r.writes[0]).toMatchObject({ title: 'Report', body: '<p>old</p>', meta: { notes: [] }, updated: 1_000_600 });
  });

  it('writes a burst of changes once, 600 ms after the last, with the state of that moment', async () => {
    const { cycle, r } = rig(lettraDoc('/d/a.wydoc'));
    for (let i = 1; i <= 5; i += 1) {
      r.state.body = `<p>${i}</p>`;
      cycle.scheduleSave();
      await vi.advanceTimersByTimeAsync(400);
    }
    expect(r.writes).toHaveLength(0);
    expect(cycle.status).toBe('Editing…');
    r.state.body = '<p>late</p>';
    await vi.advanceTimersByTimeAsync(200);
    expect(r.writes.map((d) => d.body)).toEqual(['<p>late</p>']);
    expect(r.statuses).toEqual([...Array(5).fill('Editing…'), 'Saved · a.wydoc']);
  });

  it('tells the page the next document it made, with its title, also without a path; the one it had stays', async () => {
    const doc = lettraDoc(null, '');
    const { cycle, r } = rig(doc);
    const seen: string[] = [];
    const stop = onDocumentChanged((next, previous) => seen.push(`${previous === doc} ${next === cycle.doc} ${next.title}`));
    r.state.title = 'Minutes';
    cycle.titleChanged();
    await vi.advanceTimersByTimeAsync(600);
    stop();
    expect(seen).toEqual(['true true Minutes']);
    expect(doc).toEqual(lettraDoc(null, ''));
  });

  it('starts a write only once the one before has finished, so the newer state is written last', async () => {
    const { cycle, r } = rig(lettraDoc('/d/a.wydoc'));
    let finishFirst = () => {};
    r.saveDocument.mockImplementationOnce(async (d: Document) => {
      await new Promise<void>((resolve) => (finishFirst = resolve));
      r.writes.push(structuredClone(d));
    });
    r.state.body = '<p>first</p>';
    cycle.scheduleSave();
    await vi.advanceTimersByTimeAsync(600);
    r.state.body = '<p>second</p>';
    cycle.scheduleSave();
    await vi.advanceTimersByTimeAsync(600);
    const startedBeforeTheFirstEnded = r.saveDocument.mock.calls.length;
    finishFirst();
    await vi.advanceTimersByTimeAsync(0);
    expect(startedBeforeTheFirstEnded).toBe(1);
    expect(r.writes.map((d) => d.body)).toEqual(['<p>first</p>', '<p>second</p>']);
    expect(cycle.status).toBe('Saved · a.wydoc');
  });

  it('writes nothing for a document without a path and says so', async () => {
    const { cycle, r } = rig(lettraDoc(null));
    expect(cycle.status).toBe('Saves to your computer — pick a location');
    cycle.opened();
    await vi.advanceTimersByTimeAsync(600);
    expect(r.statuses).toEqual(['Editing…', 'Not saved — choose a location']);
    expect(r.saveDocument).not.toHaveBeenCalled();
    expect(r.doc.body).toBe('<p>old</p>');
  });

  it('leaves a new document alone until it has a path when the title watch needs one', async () => {
    const { cycle, r } = rig(lettraDoc(null), { watchTitleWithoutPath: false });
    cycle.opened();
    cycle.titleChanged();
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.statuses).toEqual([]);
    expect(cycle.status).toBe('Saves to your computer — pick a location');
  });

  it('saves the untitled title while the title field is empty, and suggests it as the file name', async () => {
    const { cycle, r } = rig(lettraDoc(null, ''));
    r.state.title = '';
    r.pickSaveTarget.mockResolvedValue('/d/Untitled document.wydoc');
    await cycle.saveAs();
    expect(r.pickSaveTarget).toHaveBeenCalledWith('Untitled document', 'wydoc', 'Document');
    expect(r.writes[0]).toMatchObject({ title: 'Untitled document', path: '/d/Untitled document.wydoc', cloud: false });
    expect(cycle.status).toBe('Saved · Untitled document.wydoc');
  });

  it('changes nothing when the save dialog is cancelled, and the pending wait still runs', async () => {
    const { cycle, r } = rig(lettraDoc(null));
    r.state.body = '<p>new</p>';
    cycle.scheduleSave();
    await cycle.saveAs();
    expect(cycle.status).toBe('Editing…');
    expect(r.doc).toMatchObject({ path: null, body: '<p>old</p>', updated: 1 });
    await vi.advanceTimersByTimeAsync(600);
    expect(cycle.status).toBe('Not saved — choose a location');
  });

  it('"Save to…" keeps the chosen path after a failed write, and the pending wait saves there again', async () => {
    const { cycle, r } = rig(lettraDoc(null));
    r.pickSaveTarget.mockResolvedValue('/d/x.wydoc');
    r.saveDocument.mockRejectedValueOnce('disk full');
    cycle.scheduleSave();
    await cycle.saveAs();
    expect(cycle.status).toBe("Couldn't save");
    expect(cycle.doc.path).toBe('/d/x.wydoc');
    expect(r.doc.path).toBe(null);
    await vi.advanceTimersByTimeAsync(600);
    expect(r.writes.map((d) => d.path)).toEqual(['/d/x.wydoc']);
    expect(cycle.status).toBe('Saved · x.wydoc');
  });

  it('a failed write shows "Couldn\'t save" and the next change tries again', async () => {
    const { cycle, r } = rig(lettraDoc('/d/a.wydoc'));
    r.saveDocument.mockRejectedValueOnce(new Error('EACCES: permission denied'));
    r.state.body = '<p>1</p>';
    cycle.scheduleSave();
    await vi.advanceTimersByTimeAsync(600);
    expect(cycle.status).toBe("Couldn't save");
    expect(cycle.doc.body).toBe('<p>1</p>');
    cycle.scheduleSave();
    await vi.advanceTimersByTimeAsync(600);
    expect(r.writes.map((d) => d.body)).toEqual(['<p>1</p>']);
    expect(cycle.status).toBe('Saved · a.wydoc');
  });

  it('Back cancels the wait, saves once and leaves only when the write has finished', async () => {
    const { cycle, r } = rig(lettraDoc('/d/a.wydoc'));
    let finish!: () => void;
    r.saveDocument.mockImplementationOnce(
      (d: Document) =>
        new Promise<void>((resolve) => {
          r.writes.push(structuredClone(d));
          finish = resolve;
        }),
    );
    const onBack = vi.fn();
    r.state.body = '<p>typed</p>';
    cycle.scheduleSave();
    const leaving = cycle.back(onBack);
    await vi.advanceTimersByTimeAsync(0);
    expect(r.writes.map((d) => d.body)).toEqual(['<p>typed</p>']);
    expect(onBack).not.toHaveBeenCalled();
    finish();
    await leaving;
    expect(onBack).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.writes).toHaveLength(1);
  });

  it('Back leaves a document without a path at once, dropping its changes', async () => {
    const { cycle, r } = rig(lettraDoc(null));
    const onBack = vi.fn();
    cycle.scheduleSave();
    await cycle.back(onBack);
    expect(onBack).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.statuses).toEqual(['Editing…']);
    expect(r.doc.updated).toBe(1);
  });

  it('"Hollinet" opens the sign-in page and its text stays until a save replaces it', async () => {
    const { cycle, r } = rig(lettraDoc('/d/a.wydoc'));
    cycle.scheduleSave();
    cycle.cloudSync();
    await vi.advanceTimersByTimeAsync(0);
    expect(r.openExternal).toHaveBeenCalledWith('http://127.0.0.1:9/office/login');
    expect(cycle.status).toBe('Sign in to enable Hollinet sync');
    await vi.advanceTimersByTimeAsync(600);
    expect(cycle.status).toBe('Saved · a.wydoc');
  });

  it('a pending wait is written at once when the page is asked to finish its saves', async () => {
    const { cycle, r } = rig(lettraDoc('/d/a.wydoc'));
    r.state.body = '<p>last keystroke</p>';
    cycle.scheduleSave();
    expect(hasPendingSaves()).toBe(true);
    await (window as unknown as { __MARLUNE__: { flushSaves: () => Promise<void> } }).__MARLUNE__.flushSaves();
    expect(r.writes.map((d) => d.body)).toEqual(['<p>last keystroke</p>']);
    expect(hasPendingSaves()).toBe(false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.writes).toHaveLength(1);
  });

  it('tells the host once when an edit waits to be written and once when the last write is done', async () => {
    reported.length = 0;
    let finish = () => {};
    const saveDocument = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const { cycle } = rig(lettraDoc('/d/a.wydoc'), {}, { saveDocument });
    cycle.scheduleSave();
    cycle.scheduleSave();
    await vi.advanceTimersByTimeAsync(0);
    expect(reported).toEqual([true]);
    // The wait ends and its write starts: still pending, and not said again.
    await vi.advanceTimersByTimeAsync(PAINT_WAIT_MOST_MS + 1000);
    expect(saveDocument).toHaveBeenCalledTimes(1);
    expect(reported).toEqual([true]);
    finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(reported).toEqual([true, false]);
  });

  it('leaving the page starts the pending save', async () => {
    const { cycle, r } = rig(lettraDoc('/d/a.wydoc'));
    cycle.scheduleSave();
    window.dispatchEvent(new Event('pagehide'));
    await vi.advanceTimersByTimeAsync(0);
    expect(r.writes).toHaveLength(1);
  });
});

describe('a waited save and what its snapshot reads', () => {
  // The readying may also fail: the snapshot then does all the work itself.
  it.each([['is ready', true], ['fails', false]])(
    'reads the state once the readying %s, edits made meanwhile included, and a flush waits for it',
    async (_, succeeds) => {
      let settle!: () => void;
      const readySnapshot = vi.fn(
        () => new Promise<void>((resolve, reject) => (settle = succeeds ? resolve : () => reject(new Error('gone')))),
      );
      const { cycle, r } = rig(lettraDoc('/d/a.wydoc'), {}, { readySnapshot });
      r.state.body = '<p>typed</p>';
      cycle.scheduleSave();
      await vi.advanceTimersByTimeAsync(600);
      expect(readySnapshot).toHaveBeenCalledTimes(1);
      r.state.body = '<p>typed more</p>';
      let flushed = false;
      const flush = flushPendingSaves().then(() => (flushed = true));
      await vi.advanceTimersByTimeAsync(1000);
      expect(r.writes).toHaveLength(0);
      expect(flushed).toBe(false);
      settle();
      await flush;
      expect(r.writes.map((d) => d.body)).toEqual(['<p>typed more</p>']);
      expect(cycle.status).toBe('Saved · a.wydoc');
    },
  );

  it('Back and the host\'s flush of a pending wait save at once, without readying', async () => {
    const readySnapshot = vi.fn(() => new Promise<void>(() => {}));
    const { cycle, r } = rig(lettraDoc('/d/a.wydoc'), {}, { readySnapshot });
    cycle.scheduleSave();
    await flushPendingSaves();
    cycle.scheduleSave();
    await cycle.back(() => {});
    expect(readySnapshot).not.toHaveBeenCalled();
    expect(r.writes).toHaveLength(2);
  });
});

describe('the save after a change and the frame that draws it', () => {
  // Frames drawn when the test says.
  function drawnByHand(doc: Document) {
    const frames: (() => void)[] = [];
    const drawFrame = () => frames.splice(0).forEach((run) => run());
    return { ...rig(doc, {}, { afterPaint: (run) => void frames.push(run) }), drawFrame };
  }

  it('a wait that runs out before the change is drawn saves in the task after that frame', async () => {
    const { cycle, r, drawFrame } = drawnByHand(lettraDoc('/d/a.wydoc'));
    r.state.body = '<p>typed</p>';
    cycle.scheduleSave();
    await vi.advanceTimersByTimeAsync(900);
    expect(r.writes).toHaveLength(0);
    expect(cycle.status).toBe('Editing…');
    expect(hasPendingSaves()).toBe(true);
    drawFrame();
    expect(r.writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(0);
    expect(r.writes.map((d) => d.body)).toEqual(['<p>typed</p>']);
    expect(cycle.status).toBe('Saved · a.wydoc');
  });

  it('a frame drawn during the wait leaves the save at the end of the wait', async () => {
    const { cycle, r, drawFrame } = drawnByHand(lettraDoc('/d/a.wydoc'));
    cycle.scheduleSave();
    drawFrame();
    await vi.advanceTimersByTimeAsync(599);
    expect(r.writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.writes).toHaveLength(1);
  });

  it('a change made before the first frame came waits for a frame after it', async () => {
    const { cycle, r, drawFrame } = drawnByHand(lettraDoc('/d/a.wydoc'));
    cycle.scheduleSave();
    r.state.body = '<p>second</p>';
    cycle.scheduleSave();
    drawFrame();
    await vi.advanceTimersByTimeAsync(600);
    expect(r.writes).toHaveLength(0);
    drawFrame();
    await vi.advanceTimersByTimeAsync(0);
    expect(r.writes.map((d) => d.body)).toEqual(['<p>second</p>']);
  });

  it('the host\'s flush writes a save waiting for its frame at once, and only once', async () => {
    const { cycle, r, drawFrame } = drawnByHand(lettraDoc('/d/a.wydoc'));
    r.state.body = '<p>last keystroke</p>';
    cycle.scheduleSave();
    await vi.advanceTimersByTimeAsync(600);
    await flushPendingSaves();
    expect(r.writes.map((d) => d.body)).toEqual(['<p>last keystroke</p>']);
    expect(hasPendingSaves()).toBe(false);
    drawFrame();
    await vi.advanceTimersByTimeAsync(PAINT_WAIT_MOST_MS * 2);
    expect(r.writes).toHaveLength(1);
  });

  it('a page that draws no frame still saves, a while after the wait', async () => {
    const { cycle, r } = drawnByHand(lettraDoc('/d/a.wydoc'));
    cycle.scheduleSave();
    await vi.advanceTimersByTimeAsync(600 + PAINT_WAIT_MOST_MS - 1);
    expect(r.writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.writes).toHaveLength(1);
  });
});

describe('afterNextPaint', () => {
  it('runs in a task after the next animation frame', async () => {
    let frame: FrameRequestCallback | undefined;
    const spy = vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => {
      frame = callback;
      return 1;
    });
    const run = vi.fn();
    afterNextPaint(run);
    await vi.advanceTimersByTimeAsync(100);
    expect(run).not.toHaveBeenCalled();
    frame!(0);
    expect(run).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(0);
    expect(run).toHaveBeenCalledTimes(1);
    spy.mockRestore();
  });

  it('runs in the next task when the page is hidden, which draws no frames', async () => {
    const hidden = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    const frames = vi.spyOn(window, 'requestAnimationFrame');
    const run = vi.fn();
    afterNextPaint(run);
    await vi.advanceTimersByTimeAsync(0);
    expect(run).toHaveBeenCalledTimes(1);
    expect(frames).not.toHaveBeenCalled();
    hidden.mockRestore();
    frames.mockRestore();
  });
});

describe('fileName', () => {
  it.each([
    ['/home/u/Pelmora Marlune/Report.wydoc', 'Report.wydoc'],
    ['Report.wydoc', 'Report.wydoc'],
    ['/home/u/a\\b.wydoc', 'a\\b.wydoc'],
  ])('%s gives %s', (path, name) => expect(fileName(path)).toBe(name));
});
