// The one way every document editor keeps its file on disk: each change shows
// "Editing…" and restarts a 600 ms wait; when it runs out a document with a
// path is written and moved to the head of the recents, one without says so.
// A wait that runs out before the page has drawn the last change holds its save
// until that frame is drawn: in a long document a keystroke can take longer than
// the wait, and a save run first would hold the keystroke's frame behind it.
// "Save to…" gives a path, Back saves before leaving. A save never changes a
// document: it makes the next one, writes that, and hands it to the page, whose tab
// takes it in place of the one it held.
import { deployment } from '../documents/deployment';
import { documentChanged, nextDocument, saveDocument as saveDocumentDefault } from '../documents/model';
import { openExternal as openExternalDefault, pickSaveTarget as pickSaveTargetDefault } from '../host/native';
import type { Document, LettraMeta } from '../documents/types';
import { trackPendingCycle, trackSave, untrackPendingCycle, type FlushableCycle } from './pendingSaves';

export const SAVE_WAIT_MS = 600;
/** The longest a save waits for a frame once its wait has run out (a page may stop drawing). */
export const PAINT_WAIT_MOST_MS = 1000;

export const SaveStatus = {
  saved: 'Saved',
  noPathAtOpening: 'Saves to your computer — pick a location',
  editing: 'Editing…',
  noPath: 'Not saved — choose a location',
  failed: "Couldn't save",
  cloud: 'Sign in to enable Hollinet sync',
} as const;

/** The part of a path after its last "/" (a backslash is an ordinary file-name character here). */
export function fileName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

export const savedStatus = (path: string) => `Saved · ${fileName(path)}`;

export interface SaveServices {
  saveDocument: (doc: Document) => Promise<void>;
  pickSaveTarget: (name: string, extension: string, label: string) => Promise<string | null>;
  openExternal: (target: string) => Promise<void> | void;
  webOfficeUrl: string;
  /** Calls `run` in a task after the page next draws a frame. */
  afterPaint: (run: () => void) => void;
  /**
   * Gets ready what the snapshot reads, in tasks of its own: a save whose wait ran out
   * awaits it, so the snapshot's own work stays short on the frames the user types in.
   */
  readySnapshot: () => Promise<void>;
}

/**
 * The first task after the page's next frame: requestAnimationFrame runs just
 * before a frame is drawn. A hidden page draws none, so there it is the next task.
 */
export function afterNextPaint(run: () => void): void {
  if (typeof requestAnimationFrame !== 'function' || document.visibilityState === 'hidden') setTimeout(run, 0);
  else requestAnimationFrame(() => setTimeout(run, 0));
}

/** The editor's content as a save writes it: the body and, for Lettra, the side panel's record. */
export interface EditorSnapshot<D extends Document = Document> {
  body: D['body'];
  meta?: LettraMeta;
}

export interface SaveCycleOptions<D extends Document = Document> {
  doc: D;
  /** "Untitled document" and so on: saved as the title while the title field is empty. */
  untitledTitle: string;
  extension: string;
  /** The save dialog's filter label. */
  noun: string;
  /**
   * Whether the title watch (each title edit, and once at opening) runs for a
   * document without a path too; the sheet and deck editors wait for a path.
   */
  watchTitleWithoutPath: boolean;
  /** The title field's text at this moment. */
  title: () => string;
  /** The content at this moment; read when a save runs, never before. */
  snapshot: () => EditorSnapshot<D>;
  onStatus: (text: string) => void;
  services?: Partial<SaveServices>;
}

export interface SaveCycle<D extends Document = Document> {
  readonly status: string;
  /** The document as the last save made it (the one the cycle began with before any). */
  readonly doc: D;
  /** A change: "Editing…" and a new 600 ms wait. */
  scheduleSave(): void;
  /** The title watch: call at each title edit. */
  titleChanged(): void;
  /** Call once when the editor has opened: the title watch's first run. */
  opened(): void;
  saveNow(): Promise<void>;
  /** "Save to…". */
  saveAs(): Promise<void>;
  /** Back: saves a document with a path, then leaves through `onBack`. */
  back(onBack: () => void): Promise<void>;
  /** "Hollinet". */
  cloudSync(): void;
  /** Runs a pending wait's save now; resolves when every save of this cycle has finished. */
  flush(): Promise<void>;
}

export function createSaveCycle<D extends Document>(options: SaveCycleOptions<D>): SaveCycle<D> {
  let doc = options.doc;
  const services: SaveServices = {
    saveDocument: saveDocumentDefault,
    pickSaveTarget: pickSaveTargetDefault,
    openExternal: openExternalDefault,
    webOfficeUrl: deployment.webOfficeUrl,
    afterPaint: afterNextPaint,
    readySnapshot: async () => {},
    ...options.services,
  };
  let status: string = doc.path ? SaveStatus.saved : SaveStatus.noPathAtOpening;
  // Set while a save is pending: the wait, the wait for a frame, then its last step.
  let timer: ReturnType<typeof setTimeout> | null = null;
  // Changes made, and how many of them a drawn frame is known to show.
  let changes = 0;
  let painted = 0;
  let watching = false;
  // The wait has run out and the save waits for the frame.
  let held = false;
  const running = new Set<Promise<void>>();

  const setStatus = (text: string) => {
    status = text;
    options.onStatus(text);
  };

  const savedTitle = () => options.title() || options.untitledTitle;

  // The next document: the editor's title, body, meta and the time over the last one,
  // with `more` (a new path) on top. Members keep their places; new ones go last.
  const takeState = (more: { path?: string; cloud?: false } = {}): D => {
    const snap = options.snapshot();
    const previous = doc;
    const meta = 'meta' in snap ? { meta: snap.meta } : {};
    doc = nextDocument(previous, { title: savedTitle(), body: snap.body, ...meta, updated: Date.now(), ...more });
    documentChanged(doc, previous);
    return doc;
  };

  const track = (save: Promise<void>): Promise<void> => {
    running.add(save);
    trackSave(save);
    void save.finally(() => running.delete(save));
    return save;
  };

  const cancelWait = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    held = false;
    untrackPendingCycle(flushable);
  };

  // Writes reach the file one after another, in the order their states were taken: a long
  // document's write can outlast the wait before the next, and an older write landing last
  // would put back what the newer one replaced.
  let lastWrite: Promise<void> = Promise.resolve();
  const write = (next: D, path: string): Promise<void> => {
    lastWrite = lastWrite.then(async () => {
      try {
        await services.saveDocument(next);
        setStatus(savedStatus(path));
      } catch {
        setStatus(SaveStatus.failed);
      }
    });
    return lastWrite;
  };

  const save = (ready: boolean): Promise<void> =>
    track(
      (async () => {
        // Whatever it did not get ready, the snapshot does itself.
        if (ready) await services.readySnapshot().catch(() => undefined);
        const next = takeState();
        if (!next.path) {
          setStatus(SaveStatus.noPath);
          return;
        }
        await write(next, next.path);
      })(),
    );

  const saveNow = () => save(false);

  const flushable: FlushableCycle = {
    flush: () => flush(),
  };

  const runWaitedSave = () => {
    timer = null;
    held = false;
    untrackPendingCycle(flushable);
    void save(true);
  };

  // Follows the frames until one is drawn after the last change.
  const watchPaint = () => {
    if (watching) return;
    watching = true;
    const upTo = changes;
    services.afterPaint(() => {
      watching = false;
      painted = Math.max(painted, upTo);
      if (painted < changes) watchPaint();
      else if (held) {
        // In a task of its own, after whatever else waited for this frame.
        held = false;
        if (timer !== null) clearTimeout(timer);
        timer = setTimeout(runWaitedSave, 0);
      }
    });
  };

  const scheduleSave = () => {
    changes++;
    watchPaint();
    setStatus(SaveStatus.editing);
    if (timer !== null) clearTimeout(timer);
    held = false;
    timer = setTimeout(() => {
      if (painted >= changes) {
        runWaitedSave();
        return;
      }
      held = true;
      timer = setTimeout(runWaitedSave, PAINT_WAIT_MOST_MS);
    }, SAVE_WAIT_MS);
    trackPendingCycle(flushable);
  };

  const titleChanged = () => {
    if (options.watchTitleWithoutPath || doc.path) scheduleSave();
  };

  const saveAs = async () => {
    let path: string | null;
    try {
      path = await services.pickSaveTarget(savedTitle(), options.extension, options.noun);
    } catch {
      // A dialog that cannot open is a failed save of this document, not a cancel.
      setStatus(SaveStatus.failed);
      return;
    }
    if (path === null) return;
    await track(
      (async () => {
        await write(takeState({ path, cloud: false }), path);
      })(),
    );
  };

  const back = async (onBack: () => void) => {
    cancelWait();
    if (doc.path) await saveNow();
    onBack();
  };

  const cloudSync = () => {
    void Promise.resolve()
      .then(() => services.openExternal(`${services.webOfficeUrl}/login`))
      .catch(() => undefined);
    setStatus(SaveStatus.cloud);
  };

  async function flush(): Promise<void> {
    if (timer !== null) {
      cancelWait();
      void saveNow();
    }
    await Promise.allSettled([...running]);
  }

  const cycle: SaveCycle<D> = {
    get status() {
      return status;
    },
    get doc() {
      return doc;
    },
    scheduleSave,
    titleChanged,
    // A saved document is rewritten 600 ms after opening and moves to the head of the recents.
    opened: titleChanged,
    saveNow,
    saveAs,
    back,
    cloudSync,
    flush,
  };
  return cycle;
}
