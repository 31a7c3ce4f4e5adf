// Jotta's home: the notes of the notes folder, newest first, with search, and
// the current note in an inline editor that saves itself half a second after
// the last change. The screen's state lives in a NotesSession.
import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { defaultDocumentsDir, listDirectory, readTextFile, writeTextFile } from '../host/native';
import { newDocumentId } from '../documents/ids';
import type { Theme } from '../documents/settings';
import { AppMark } from '../catalogue/AppMark';
import { MagnifierIcon } from '../editor-kit/icons';
import { ThemeToggle } from '../editor-kit/ThemeToggle';
import { InlineNoteEditor } from './InlineNoteEditor';
import { NoteList } from './NoteList';
import { searchNotes } from './notes';
import { NotesSession, type NotesServices } from './session';
import './NotesHome.css';

export const defaultNotesServices = (): NotesServices => ({
  defaultDocumentsDir,
  listDirectory,
  readTextFile,
  writeTextFile,
  newId: newDocumentId,
  now: () => Date.now(),
  confirm: (text) => window.confirm(text),
});

export interface NotesHomeProps {
  theme: Theme;
  onSetTheme: (theme: Theme) => void;
  /** Where the screen reads and writes; the host's commands unless given. */
  services?: NotesServices;
}

export function NotesHome({ theme, onSetTheme, services }: NotesHomeProps) {
  const [session] = useState(() => new NotesSession(services ?? defaultNotesServices()));
  const state = useSyncExternalStore(session.subscribe, session.getState);

  // A window that is never shown (the hidden Jotta window loads its page too) must
  // not make the notes folder: the screen opens once the page is first visible.
  useEffect(() => {
    if (document.visibilityState !== 'hidden') {
      void session.open();
      return undefined;
    }
    const onVisible = () => {
      if (document.visibilityState === 'hidden') return;
      document.removeEventListener('visibilitychange', onVisible);
      void session.open();
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => document.removeEventListener('visibilitychange', onVisible);
  }, [session]);

  const shown = useMemo(() => searchNotes(state.notes, state.search), [state.notes, state.search]);
  // Ages are worked out when the list is drawn; nothing redraws them on a timer.
  // eslint-disable-next-line react-hooks/purity -- the time of this drawing is the point: a redraw may show newer ages
  const now = Date.now();
  const current = state.current;
  const emptyText = state.search !== '' ? 'No notes match your search.' : 'No notes yet. Create one with + New note.';

  return (
    <div className="nw-shell">
      <header className="topbar">
        <span className="nw-brand">
          <AppMark app="jotta" size={22} />
          Jotta
        </span>
        <span className="spacer" />
        <span className="ed-status" role="status">
          {state.status}
        </span>
        <ThemeToggle theme={theme} onSetTheme={onSetTheme} />
      </header>
      <div className="nw-body">
        <aside className="nw-side">
          <div className="nw-side-head">
            <button type="button" className="btn sm" onClick={() => void session.createNote()}>
              + New note
            </button>
          </div>
          <label className="search nw-search">
            <MagnifierIcon size={14} />
            <input
              type="text"
              placeholder="Search notes"
              aria-label="Search notes"
              value={state.search}
              onChange={(event) => session.setSearch(event.target.value)}
            />
          </label>
          <NoteList
            notes={shown}
            currentPath={current?.path ?? null}
            emptyText={state.loaded ? emptyText : null}
            now={now}
            onSelect={(path) => void session.select(path)}
          />
        </aside>
        <main className="nw-main">
          {current ? (
            <InlineNoteEditor session={session} note={current} />
          ) : (
            <div className="nw-blank">
              <AppMark app="jotta" size={64} />
              <h2>Pick a note or make a new one.</h2>
              <p>Notes auto-save as soon as you type — no Save button to chase.</p>
            </div>
          )}
        </main>
      </div>
    </div>
  );
}
