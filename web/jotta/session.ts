// One notes screen's state and operations, kept apart from the view so that
// the order of saves, switches and deletions can be tested without a display.
//
// A save is bound to the note it was scheduled for: it carries that note's
// path and record and writes only there, with the text the editor holds for
// that note. Switching, creating and deleting run one at a time and carry out
// a waiting save first; a save that fails keeps its note current.
import { checkHtmlBody, DocumentTooLargeError, openFailureText, readDocumentText } from '../documents/openLimits';
import { trackPendingCycle, trackSave, untrackPendingCycle, type FlushableCycle } from '../editor-kit/pendingSaves';
import type { DirectoryEntry } from '../host/native';
import {
  bodyOf,
  EMPTY_BODY,
  markerFileOf,
  noteFileOf,
  notePreview,
  notesFolderOf,
  parseNoteRecord,
  readNotes,
  savedRecord,
  type NoteEntry,
  type NoteRecord,
  type NotesHost,
} from './notes';

export const NOTE_SAVE_WAIT_MS = 500;

export const NotesStatus = {
  editing: 'Editing…',
  saved: 'Saved',
  failed: "Couldn't save",
  createFailed: "Couldn't create note",
  openFailed: "Couldn't open the Notes folder. ",
  readFailed: "Couldn't read the Notes folder. ",
  noteTooLarge: "Couldn't open that file as a Marlune document.",
} as const;

/** The note in the main pane. `serial` changes whenever another note (or a new copy of it) is loaded. */
export interface CurrentNote {
  path: string;
  record: NoteRecord;
  title: string;
  /** The body the editor is loaded with. */
  body: string;
  serial: number;
}

export interface NotesState {
  folder: string;
  notes: readonly NoteEntry[];
  current: CurrentNote | null;
  search: string;
  status: string;
  /** False until the first load has finished (or failed). */
  loaded: boolean;
}

export interface NotesServices extends NotesHost {
  newId(): string;
  now(): number;
  confirm(text: string): Promise<boolean> | boolean;
}

/** The text the editor holds for a note, or null when it holds another one. */
export type EditorContent = (path: string) => string | null;

interface PendingSave {
  path: string;
  timer: ReturnType<typeof setTimeout>;
}

const errorText = (err: unknown) => (err instanceof Error ? err.message : String(err));

export class NotesSession implements FlushableCycle {
  private state: NotesState = { folder: '', notes: [], current: null, search: '', status: '', loaded: false };
  private readonly listeners = new Set<() => void>();
  private pending: PendingSave | null = null;
  private readonly running = new Set<Promise<boolean>>();
  private queue: Promise<unknown> = Promise.resolve();
  private serial = 0;
  private editorContent: EditorContent = () => null;
  /** The last text of notes the editor let go of, so a save bound to one can still be made. */
  private readonly leftBodies = new Map<string, string>();

  constructor(private readonly services: NotesServices) {}

  // --- the view's side -----------------------------------------------------

  getState = (): NotesState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** The view says how to read the editor's text. */
  attachEditor(content: EditorContent): void {
    this.editorContent = content;
  }

  /** The editor is letting go of a note (switch or unmount): keep its last text for a save still bound to it. */
  editorReleased(path: string, html: string): void {
    this.leftBodies.set(path, html);
  }

  private set(next: Partial<NotesState>): void {
    this.state = { ...this.state, ...next };
    for (const listener of this.listeners) listener();
  }

  private serialized<T>(step: () => Promise<T>): Promise<T> {
    const run = this.queue.then(step, step);
    this.queue = run.catch(() => undefined);
    return run;
  }

  // --- opening and loading -------------------------------------------------

  /** Finds the folder (making it, with its marker, when it cannot be listed) and loads it. */
  open(): Promise<void> {
    return this.serialized(async () => {
      await this.openFolder();
      this.set({ loaded: true });
    });
  }

  private async openFolder(): Promise<boolean> {
    let folder: string;
    try {
      folder = notesFolderOf(await this.services.defaultDocumentsDir());
    } catch (err) {
      this.set({ status: NotesStatus.openFailed + errorText(err) });
      return false;
    }
    let listing: DirectoryEntry[] | null = null;
    try {
      listing = await this.services.listDirectory(folder);
    } catch {
      try {
        await this.services.writeTextFile(markerFileOf(folder), '1');
      } catch (err) {
        this.set({ status: NotesStatus.openFailed + errorText(err) });
        return false;
      }
    }
    this.set({ folder });
    await this.load(folder, listing);
    return true;
  }

  /** Loads the folder's notes from `listing`, or from a new listing when none was made. */
  private async load(folder: string, listing: DirectoryEntry[] | null): Promise<void> {
    let notes: NoteEntry[];
    try {
      notes = await readNotes(this.services, listing ?? (await this.services.listDirectory(folder)));
    } catch (err) {
      this.set({ status: NotesStatus.readFailed + errorText(err) });
      return;
    }
    this.set({ notes });
    if (!this.state.current && notes.length > 0) await this.show(notes[0]);
  }

  // --- switching -----------------------------------------------------------

  select(path: string): Promise<void> {
    return this.serialized(async () => {
      const entry = this.state.notes.find((n) => n.path === path);
      if (!entry || !(await this.settle())) return;
      await this.show(entry);
    });
  }

  private async show(entry: NoteEntry): Promise<void> {
    const serial = ++this.serial;
    this.leftBodies.delete(entry.path);
    // The row is marked at once, before the file is read.
    this.set({
      current: { path: entry.path, record: {}, title: entry.title, body: EMPTY_BODY, serial: -serial },
    });
    let record: NoteRecord | null;
    try {
      const text = await readDocumentText((path) => this.services.readTextFile(path), entry.path);
      record = parseNoteRecord(text);
      if (record) checkHtmlBody(record.body);
    } catch (err) {
      // A note too large to show is not loaded, so no save can write over it.
      if (err instanceof DocumentTooLargeError) {
        this.set({ current: null, status: openFailureText(NotesStatus.noteTooLarge, err) });
        return;
      }
      record = null;
    }
    if (!record) {
      record = { title: entry.title, body: EMPTY_BODY, updated: entry.updated };
      if (entry.id !== entry.path) record = { id: entry.id, ...record };
    }
    const title = typeof record.title === 'string' ? record.title : '';
    this.set({ current: { path: entry.path, record, title, body: bodyOf(record), serial } });
  }

  createNote(): Promise<void> {
    return this.serialized(async () => {
      if (!(await this.settle())) return;
      // A folder that could not be opened is tried again rather than writing beside nothing.
      if (!this.state.folder && !(await this.openFolder())) return;
      const id = this.services.newId();
      const updated = this.services.now();
      const path = noteFileOf(this.state.folder, id);
      const record: NoteRecord = { id, title: '', body: EMPTY_BODY, updated };
      try {
        await this.services.writeTextFile(path, JSON.stringify(record));
      } catch {
        this.set({ status: NotesStatus.createFailed });
        return;
      }
      const entry: NoteEntry = { id, path, title: '', updated, preview: '' };
      this.set({
        notes: [entry, ...this.state.notes.filter((n) => n.path !== path)],
        current: { path, record, title: '', body: EMPTY_BODY, serial: ++this.serial },
      });
    });
  }

  deleteNote(): Promise<void> {
    return this.serialized(async () => {
      const current = this.state.current;
      const row = current && this.state.notes.find((n) => n.path === current.path);
      if (!row) return;
      await this.settle();
      if (!(await this.services.confirm(`Delete "${row.title || 'Untitled note'}"?`))) return;
      try {
        await this.services.writeTextFile(row.path, '');
      } catch {
        // The file keeps the note; it comes back at the next load.
      }
      const notes = this.state.notes.filter((n) => n.path !== row.path);
      this.set({ notes, current: null });
      if (notes.length > 0) await this.show(notes[0]);
    });
  }

  setSearch(search: string): void {
    this.set({ search });
  }

  // --- editing and saving --------------------------------------------------

  setTitle(title: string): void {
    const current = this.state.current;
    if (!current) return;
    this.set({ current: { ...current, title } });
    this.scheduleSave();
  }

  /** A change of the current note's content or title: "Editing…" and a new wait. */
  scheduleSave(): void {
    const current = this.state.current;
    if (!current) return;
    this.cancelWait();
    const path = current.path;
    const timer = setTimeout(() => {
      if (this.pending?.timer !== timer) return;
      this.pending = null;
      untrackPendingCycle(this);
      void this.save(path);
    }, NOTE_SAVE_WAIT_MS);
    this.pending = { path, timer };
    trackPendingCycle(this);
    this.set({ status: NotesStatus.editing });
  }

  private cancelWait(): PendingSave | null {
    const pending = this.pending;
    if (pending) clearTimeout(pending.timer);
    this.pending = null;
    untrackPendingCycle(this);
    return pending;
  }

  /**
   * Writes the note at `path` with its title and the editor's text for it.
   * Answers whether the note is on disk as shown (true when there was nothing to write).
   */
  private save(path: string): Promise<boolean> {
    const current = this.state.current;
    const row = this.state.notes.find((n) => n.path === path);
    if (!current || current.path !== path || !row) return Promise.resolve(true);
    const body = this.editorContent(path) ?? this.leftBodies.get(path);
    // Never a body that belongs to another note, and never an unloaded one.
    if (body === undefined || current.serial < 0) return Promise.resolve(true);
    const updated = this.services.now();
    const record = savedRecord(current.record, current.title, body, updated);
    const title = current.title;
    const write = (async () => {
      try {
        await this.services.writeTextFile(path, JSON.stringify(record));
      } catch {
        this.set({ status: NotesStatus.failed });
        return false;
      }
      const notes = this.state.notes.map((n) =>
        n.path === path ? { ...n, title, updated, preview: notePreview(body) } : n,
      );
      const now = this.state.current;
      this.set({
        notes,
        status: NotesStatus.saved,
        // The next save of this note starts from what is now on disk.
        current: now && now.path === path ? { ...now, record: { ...now.record, ...record } } : now,
      });
      return true;
    })();
    this.running.add(write);
    trackSave(write.then(() => undefined));
    void write.finally(() => this.running.delete(write));
    return write;
  }

  /** Carries out a waiting save and waits for every running one; true when all reached the disk. */
  private async settle(): Promise<boolean> {
    // Edits typed while a write runs schedule another save: go round until none is left.
    let onDisk = true;
    for (;;) {
      const pending = this.cancelWait();
      if (pending) void this.save(pending.path);
      if (this.running.size === 0) return onDisk;
      onDisk = (await Promise.all([...this.running])).every(Boolean);
    }
  }

  /** Saves a waiting change now; resolves when every write of this screen has finished. */
  async flush(): Promise<void> {
    await this.settle();
  }
}
