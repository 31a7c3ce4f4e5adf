// The one road from a page to the native host: a wrapper per command the pages
// call, the two file dialogs as the suite uses them, and the default opener.
import { invoke } from './bridge';
import { fileNameOf } from './fileNames';

/** One row of a folder listing, members in the host's order. */
export interface DirectoryEntry {
  name: string;
  path: string;
  is_dir: boolean;
  size: number;
  /** Seconds since the Unix epoch of the last write; 0 before the epoch. */
  modified: number;
  kind: 'folder' | 'lettra' | 'ravelle' | 'tallix' | 'note' | 'other';
}

/** The user's standard folders; each a path or "". */
export interface UserFolders {
  marlune: string;
  documents: string;
  pictures: string;
  videos: string;
  downloads: string;
  desktop: string;
  home: string;
}

/** What the account check answers. */
export interface CheckedAccount {
  email: string;
  id: string;
  name: string;
}

export const readTextFile = (path: string) => invoke<string>('read_text_file', { path });

export const writeTextFile = (path: string, contents: string) =>
  invoke<null>('write_text_file', { path, contents });

export const defaultDocumentsDir = () => invoke<string>('default_documents_dir');

/** Tells the host the launcher is ready; never rejects. */
export async function signalReady(): Promise<void> {
  try {
    await invoke('ready');
  } catch {
    // The splash closes on its own timer anyway.
  }
}

/** A tab of some window: the window's label and the tab's id. */
export interface ShownTab {
  window: string;
  tab: string;
}

/**
 * Takes the file at `path` for this window's tab `tab`, unless a tab of any window
 * already shows it (the path compared as the file's real path): then the host brings
 * that window forward, asks its page to show the tab, and answers which tab it is.
 */
export const claimOpenFile = (path: string, tab: string) => invoke<ShownTab | null>('claim_open_file', { path, tab });

/** What this window's tabs show, pairwise; it replaces what the page said before. */
export const setOpenFiles = (tabs: string[], paths: string[]) => invoke<null>('set_open_files', { tabs, paths });

/** Whether this page holds edits not yet written: the host then waits longer for them before a window or the program goes. */
export const reportSavesPending = (pending: boolean) => invoke<null>('saves_pending', { pending });

/** The host's request to make a tab of one window active; every page receives it. */
export const SHOW_TAB_EVENT = 'wyr://show-tab';

export const listDirectory = (path: string) => invoke<DirectoryEntry[]>('list_directory', { path });

export const userDirectories = () => invoke<UserFolders>('user_directories');

export const startLinkCallback = () => invoke<number>('start_link_callback');

/** A `data:` URL of the chosen picture, or null when the user cancels. */
export const pickImageDataUrl = () => invoke<string | null>('pick_image_data_url');

export const cloudUploadFile = (jwt: string, userId: string, path: string) =>
  invoke<string>('cloud_upload_file', { jwt, userId, path });

export const validateJwt = (jwt: string) => invoke<CheckedAccount>('validate_jwt', { jwt });

/** Where the host kept the account token: the system's secret store, or its memory for this run only. */
export type TokenPlace = 'keyring' | 'memory';

export const storeAccountToken = (jwt: string) => invoke<TokenPlace>('store_account_token', { jwt });

/** The stored account token, or null when none is kept. */
export const loadAccountToken = () => invoke<string | null>('load_account_token');

export const clearAccountToken = () => invoke<null>('clear_account_token');

export interface DialogFilter {
  name: string;
  extensions: string[];
}

/**
 * The save dialog for one file type, proposing `name`.`ext` in the product
 * folder (`name` made a file name first: a title may hold "/"); resolves with
 * the chosen path or null when cancelled.
 */
export async function pickSaveTarget(name: string, ext: string, label: string): Promise<string | null> {
  let folder = '';
  try {
    folder = await defaultDocumentsDir();
  } catch {
    // Without a product folder the dialog proposes the bare name in its own start folder.
  }
  const file = `${fileNameOf(name)}.${ext}`;
  const defaultPath = folder ? `${folder}/${file}` : file;
  const filters: DialogFilter[] = [{ name: label, extensions: [ext] }];
  const chosen = await invoke<string | null>('plugin:dialog|save', { defaultPath, filters });
  return typeof chosen === 'string' ? chosen : null;
}

export const suiteFileFilter: DialogFilter = {
  name: 'Marlune files',
  extensions: ['wydoc', 'wypres', 'wysheet', 'wynote'],
};

/** The open dialog for one suite document; a path, or null when cancelled. */
export async function pickSuiteFile(): Promise<string | null> {
  const answer = await invoke<string | string[] | null>('plugin:dialog|open', {
    multiple: false,
    directory: false,
    filters: [suiteFileFilter],
  });
  const first = Array.isArray(answer) ? answer[0] : answer;
  return typeof first === 'string' ? first : null;
}

/** Opens an address, or a local file or folder, with the system's default handler; never rejects. */
export async function openExternal(target: string): Promise<void> {
  try {
    await invoke('plugin:shell|open', { path: target });
  } catch {
    // A refused target does nothing visible.
  }
}
