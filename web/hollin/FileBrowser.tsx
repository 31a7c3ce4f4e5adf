// Hollin's home: the user's places and own folders, a folder listing with
// breadcrumbs and search, and per place a switch that uploads the folder's
// files to Hollinet. The state lives in a FileBrowserSession.
import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { cloudUploadFile, defaultDocumentsDir, listDirectory, openExternal, pickSuiteFile, userDirectories } from '../host/native';
import { getSettingsStore, type Theme } from '../documents/settings';
import { openDocumentFile } from '../documents/model';
import type { Document } from '../documents/types';
import { deploymentSetting } from '../documents/deployment';
import { ThemeToggle } from '../editor-kit/ThemeToggle';
import { loadAccount } from './account';
import { AppMark } from '../catalogue/AppMark';
import { FileSideBar } from './FileSideBar';
import { FileRows } from './FileRows';
import { FileBrowserSession, type BrowserServices } from './browserSession';
import { FolderIcon, RefreshIcon, SearchIcon } from './icons';
import { breadcrumbs } from './places';
import './FileBrowser.css';

export const defaultBrowserServices = (): BrowserServices => ({
  userDirectories,
  defaultDocumentsDir,
  listDirectory,
  cloudUploadFile,
  pickSuiteFile,
  openExternal,
  openDocumentFile,
  loadAccount,
  store: getSettingsStore,
  alert: (text) => {
    try {
      window.alert(text);
    } catch {
      // No alert box in this page.
    }
  },
  webOfficeUrl: deploymentSetting('webOfficeUrl'),
});

export interface FileBrowserProps {
  theme: Theme;
  onSetTheme: (theme: Theme) => void;
  onOpenDoc: (doc: Document) => void;
  /** Where the browser reads and uploads; the host's commands unless given. */
  services?: BrowserServices;
}

export function FileBrowser({ theme, onSetTheme, onOpenDoc, services }: FileBrowserProps) {
  const [session] = useState(() => new FileBrowserSession(services ?? defaultBrowserServices(), onOpenDoc));
  const state = useSyncExternalStore(session.subscribe, session.getState);

  useEffect(() => {
    void session.start();
    return () => session.close();
  }, [session]);

  // The account is linked or forgotten elsewhere (the launcher, another window): look again
  // whenever the user comes back to this window, so the switch's tool tip tells the truth.
  useEffect(() => {
    const look = () => {
      if (document.visibilityState !== 'hidden') void session.refreshAccount();
    };
    window.addEventListener('focus', look);
    document.addEventListener('visibilitychange', look);
    return () => {
      window.removeEventListener('focus', look);
      document.removeEventListener('visibilitychange', look);
    };
  }, [session]);

  const place = session.currentPlace();
  const crumbs = state.folders ? breadcrumbs(place, state.folder) : [];
  const shown = useMemo(() => {
    if (state.search === '') return state.rows;
    const needle = state.search.toLowerCase();
    return state.rows.filter((row) => row.name.toLowerCase().includes(needle));
  }, [state.rows, state.search]);
  const syncOn = !!state.switches[state.placeId];

  return (
    <div className="sp-shell-2">
      <header className="topbar">
        <label className="search">
          <SearchIcon />
          <input
            type="text"
            aria-label="Search"
            placeholder={`Search ${place?.label || 'this folder'}`}
            value={state.search}
            onChange={(event) => session.setSearch(event.target.value)}
          />
        </label>
        <span className="spacer" />
        {state.progress ? (
          <span className="sp-syncing">
            Syncing {state.progress.done}/{state.progress.total}…
          </span>
        ) : null}
        <button type="button" className="btn ghost sm" title="Refresh" aria-label="Refresh" onClick={() => session.refresh()}>
          <RefreshIcon />
        </button>
        <button
          type="button"
          className={syncOn ? 'sp-sync-toggle is-on' : 'sp-sync-toggle'}
          title={state.account ? 'Sync this folder to Hollinet' : 'Sign in to enable sync'}
          onPointerEnter={() => void session.refreshAccount()}
          onFocus={() => void session.refreshAccount()}
          onClick={() => void session.flipSync()}
        >
          <span className="sp-sync-knob" />
          {syncOn ? 'Sync on' : 'Sync off'}
        </button>
        <ThemeToggle theme={theme} onSetTheme={onSetTheme} />
      </header>
      <div className="sp-body-2">
        <FileSideBar session={session} state={state} head={<AppMark app="hollin" size={28} />} />
        <main className="sp-main">
          <nav className="sp-crumbs">
            {crumbs.map((crumb, i) => (
              <span className="sp-crumb" key={crumb.path}>
                {i > 0 ? <span className="sp-sep">›</span> : null}
                <button type="button" disabled={i === crumbs.length - 1} onClick={() => session.followCrumb(crumb.path)}>
                  {crumb.label}
                </button>
              </span>
            ))}
          </nav>
          {state.error ? <div className="sp-error">{state.error}</div> : null}
          {state.loading ? (
            <p className="empty">
              <span className="e1">Reading folder…</span>
            </p>
          ) : shown.length === 0 ? (
            <div className="empty">
              <span className="ei">
                <FolderIcon size={40} />
              </span>
              <p className="e1">{state.search ? 'No matches' : 'Empty folder'}</p>
              <p className="e2">
                {state.search
                  ? 'Try a different search.'
                  : 'Drop files into this folder from File Explorer, or create something from another app.'}
              </p>
            </div>
          ) : (
            // eslint-disable-next-line react-hooks/purity -- ages as of this drawing: a redraw may show newer ones
            <FileRows rows={shown} synced={state.synced} now={Date.now()} onOpen={(row) => void session.openRow(row)} />
          )}
          <footer className="sp-foot">{state.folder || '(no folder)'} · double-click to open · folders to descend</footer>
        </main>
      </div>
    </div>
  );
}
