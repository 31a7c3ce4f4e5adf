// One file browser's state and operations, apart from the view so that the
// order of listings and upload runs can be tested without a display.
//
// A listing answer is shown only while its folder is still the one asked for.
// An upload run sends the files of the listing of the folder whose switch was
// turned on, never another folder's; runs go one at a time, each reads the
// account afresh before every file (a sign-out stops it), and nothing new is
// sent once the browser is closed.
import { asOpenedDocument } from '../documents/model';
import { openFailureText } from '../documents/openLimits';
import type { DirectoryEntry, UserFolders } from '../host/native';
import { isKnownDocument, type OpenedFile } from '../documents/decode';
import type { Document } from '../documents/types';
import type { Account } from './account';
import {
  appOfRow,
  customPlaces,
  folderLabel,
  folderOfFile,
  newFolderId,
  standardPlaces,
  storedCustomFolders,
  storedSwitches,
  type CustomFolder,
  type Place,
} from './places';

export const BrowserText = {
  foldersFailed: "Couldn't resolve your user folders. ",
  listFailed: "Couldn't read this folder. ",
  openFailed: "Couldn't open that file as a Marlune document.",
  signInFirst: 'Sign in first (open the launcher → Sign in), then come back and turn sync on.',
  syncStopped: (name: string, text: string) =>
    `Sync stopped at ${name}: ${text}. Your sign-in code may have expired — re-link from the launcher.`,
} as const;

export const PROGRESS_LINGER_MS = 1200;

export interface BrowserState {
  folders: UserFolders | null;
  custom: readonly CustomFolder[];
  placeId: string;
  folder: string;
  rows: readonly DirectoryEntry[];
  loading: boolean;
  error: string | null;
  search: string;
  account: Account | null;
  switches: Readonly<Record<string, boolean>>;
  progress: { done: number; total: number } | null;
  synced: ReadonlySet<string>;
}

export interface BrowserStore {
  get(key: 'hollin_custom_folders' | 'hollin_sync_roots'): Promise<unknown>;
  set(key: 'hollin_custom_folders', value: CustomFolder[]): Promise<void>;
  set(key: 'hollin_sync_roots', value: Record<string, boolean>): Promise<void>;
}

export interface BrowserServices {
  userDirectories(): Promise<UserFolders>;
  defaultDocumentsDir(): Promise<string>;
  listDirectory(path: string): Promise<DirectoryEntry[]>;
  cloudUploadFile(jwt: string, userId: string, path: string): Promise<unknown>;
  pickSuiteFile(): Promise<string | null>;
  openExternal(target: string): Promise<void> | void;
  openDocumentFile(path: string): Promise<OpenedFile>;
  loadAccount(): Promise<Account | null>;
  store(): Promise<BrowserStore>;
  alert(text: string): void;
  webOfficeUrl: string;
  random?: () => number;
}

const errorText = (err: unknown) => (err instanceof Error ? err.message : String(err));

/** Where a run takes its files from: rows already shown, or the listing still on its way. */
type RunSource = { folder: string; rows: Promise<readonly DirectoryEntry[]> };

export class FileBrowserSession {
  private state: BrowserState = {
    folders: null,
    custom: [],
    placeId: 'marlune',
    folder: '',
    rows: [],
    loading: true,
    error: null,
    search: '',
    account: null,
    switches: {},
    progress: null,
    synced: new Set(),
  };
  private readonly listeners = new Set<() => void>();
  private listingSeq = 0;
  private listing: { folder: string; answer: Promise<DirectoryEntry[] | null> } | null = null;
  private runs: Promise<void> = Promise.resolve();
  private progressSeq = 0;
  private closed = false;
  /** Whether the start got as far as reading the account (a failed start never reads it). */
  private accountKnown = false;

  constructor(
    private readonly services: BrowserServices,
    private readonly onOpenDoc: (doc: Document) => void,
  ) {}

  getState = (): BrowserState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(next: Partial<BrowserState>): void {
    if (this.closed) return;
    this.state = { ...this.state, ...next };
    for (const listener of this.listeners) listener();
  }

  /** The shown places: the standard ones with a folder, then the own folders. */
  places(): Place[] {
    return [...standardPlaces(this.state.folders), ...customPlaces(this.state.custom)];
  }

  currentPlace(): Place | null {
    return this.places().find((p) => p.id === this.state.placeId) ?? null;
  }

  /** The tab is closing: no new listing is shown and no new upload is sent. */
  close(): void {
    this.closed = true;
  }

  // --- start and listing ---------------------------------------------------

  async start(): Promise<void> {
    let folders: UserFolders;
    try {
      folders = await this.services.userDirectories();
    } catch (err) {
      this.set({ error: BrowserText.foldersFailed + errorText(err), loading: false });
      return;
    }
    this.set({ folders });
    let startFolder = folders.marlune;
    if (!startFolder && folders.documents) {
      startFolder = folders.documents;
      this.set({ placeId: 'documents' });
    }
    if (!startFolder) startFolder = await this.services.defaultDocumentsDir().catch(() => '');
    if (startFolder) this.goTo(startFolder);
    else this.set({ loading: false });

    try {
      const store = await this.services.store();
      const custom = storedCustomFolders(await store.get('hollin_custom_folders'));
      const switches = storedSwitches(await store.get('hollin_sync_roots'));
      this.set({ custom, switches });
    } catch (err) {
      this.set({ error: BrowserText.foldersFailed + errorText(err), loading: false });
      return;
    }
    this.set({ account: await this.readAccount() });
    this.accountKnown = true;
  }

  /**
   * Reads the account again: a link or sign-out made in another window since the start shows
   * here the next time the user comes back to this one.
   */
  async refreshAccount(): Promise<void> {
    if (!this.accountKnown) return;
    const account = await this.readAccount();
    const was = this.state.account;
    if (was?.id !== account?.id || was?.jwt !== account?.jwt) this.set({ account });
  }

  private async readAccount(): Promise<Account | null> {
    try {
      return await this.services.loadAccount();
    } catch {
      return null;
    }
  }

  /** Makes `folder` current and lists it; only the answer for the latest folder asked is shown. */
  private goTo(folder: string): void {
    const seq = ++this.listingSeq;
    this.set({ folder, loading: true, error: null, rows: [] });
    const answer = this.services.listDirectory(folder).then(
      (rows) => {
        if (seq === this.listingSeq) this.set({ rows, loading: false });
        return rows;
      },
      (err: unknown) => {
        if (seq === this.listingSeq) this.set({ rows: [], loading: false, error: BrowserText.listFailed + errorText(err) });
        return null;
      },
    );
    this.listing = { folder, answer };
  }

  refresh(): void {
    if (this.state.folder) this.goTo(this.state.folder);
  }

  setSearch(search: string): void {
    this.set({ search });
  }

  choosePlace(id: string): void {
    const place = this.places().find((p) => p.id === id);
    if (!place || !place.path) return;
    if (this.state.placeId === id && this.state.folder === place.path) return;
    this.set({ placeId: id });
    this.goTo(place.path);
  }

  followCrumb(path: string): void {
    if (path && path !== this.state.folder) this.goTo(path);
  }

  // --- rows ----------------------------------------------------------------

  async openRow(row: DirectoryEntry): Promise<void> {
    if (row.is_dir) {
      this.goTo(row.path);
      return;
    }
    if (appOfRow(row.kind)) {
      let doc: OpenedFile;
      try {
        doc = await this.services.openDocumentFile(row.path);
      } catch (err) {
        this.services.alert(openFailureText(BrowserText.openFailed, err));
        return;
      }
      // A notes-folder file carries no kind; it opens as a note. A kind of no app opens nothing.
      const opened = asOpenedDocument(doc);
      if (isKnownDocument(opened)) this.onOpenDoc(opened);
      return;
    }
    try {
      await this.services.openExternal(row.path);
    } catch {
      // The system could not open it; nothing to tell.
    }
  }

  // --- own folders ---------------------------------------------------------

  async addFolder(): Promise<void> {
    let picked: string | null;
    try {
      picked = await this.services.pickSuiteFile();
    } catch {
      return;
    }
    if (!picked) return;
    const path = folderOfFile(picked);
    const entry: CustomFolder = { id: newFolderId(this.services.random), label: folderLabel(path), path };
    const custom = [...this.state.custom, entry];
    this.set({ custom });
    this.storeQuietly('hollin_custom_folders', custom);
  }

  removeFolder(id: string): void {
    const custom = this.state.custom.filter((f) => f.id !== id);
    this.set({ custom });
    if (this.state.placeId === id && this.state.folders?.marlune) this.choosePlace('marlune');
    this.storeQuietly('hollin_custom_folders', custom);
  }

  private storeQuietly(key: 'hollin_custom_folders', value: CustomFolder[]): void;
  private storeQuietly(key: 'hollin_sync_roots', value: Record<string, boolean>): void;
  private storeQuietly(key: 'hollin_custom_folders' | 'hollin_sync_roots', value: never): void {
    void this.services
      .store()
      .then((store) => store.set(key as 'hollin_custom_folders', value))
      .catch(() => undefined);
  }

  // --- sync ----------------------------------------------------------------

  /** The sync switch: flips the current place's switch and, when it is now on, uploads the folder. */
  async flipSync(): Promise<void> {
    // Taken before anything is awaited: the run belongs to the folder shown when the switch was flipped.
    const source = this.runSource();
    const placeId = this.state.placeId;
    const account = await this.readAccount();
    this.set({ account });
    if (!account) {
      void Promise.resolve()
        .then(() => this.services.openExternal(`${this.services.webOfficeUrl}/desktop-link`))
        .catch(() => undefined);
      this.set({ error: BrowserText.signInFirst });
      return;
    }
    const on = !this.state.switches[placeId];
    const switches = { ...this.state.switches, [placeId]: on };
    this.set({ switches });
    this.storeQuietly('hollin_sync_roots', switches);
    if (on && source) await this.queueRun(source);
  }

  private runSource(): RunSource | null {
    const { folder, loading, rows } = this.state;
    if (!folder) return null;
    if (!loading) return { folder, rows: Promise.resolve(rows) };
    const listing = this.listing;
    if (listing && listing.folder === folder) return { folder, rows: listing.answer.then((r) => r ?? []) };
    return { folder, rows: Promise.resolve([]) };
  }

  private queueRun(source: RunSource): Promise<void> {
    const run = this.runs.then(() => this.upload(source));
    this.runs = run.catch(() => undefined);
    return run;
  }

  private async upload(source: RunSource): Promise<void> {
    if (this.closed) return;
    const files = (await source.rows).filter((row) => !row.is_dir);
    if (files.length === 0) {
      this.set({ error: null });
      return;
    }
    if (!(await this.readAccount())) return;
    const seq = ++this.progressSeq;
    this.set({ error: null, progress: { done: 0, total: files.length } });
    for (let i = 0; i < files.length; i++) {
      const account = await this.readAccount();
      if (this.closed || !account) break;
      const row = files[i];
      try {
        await this.services.cloudUploadFile(account.jwt, account.id, row.path);
        this.set({ synced: new Set([...this.state.synced, row.name]) });
      } catch (err) {
        this.set({ error: BrowserText.syncStopped(row.name, errorText(err)), progress: { done: i + 1, total: files.length } });
        break;
      }
      this.set({ progress: { done: i + 1, total: files.length } });
    }
    setTimeout(() => {
      if (seq === this.progressSeq) this.set({ progress: null });
    }, PROGRESS_LINGER_MS);
  }
}
