import { useCallback, useEffect, useRef, useState } from 'react';
import { isKnownDocument } from '../documents/decode';
import { asOpenedDocument, DocumentKinds, isDocumentKind, loadRecents, openDocumentFile, relativeTime, removeRecent } from '../documents/model';
import { pickSuiteFile } from '../host/native';
import { presetsForApp, templatesForApp } from '../documents/presets';
import type { Document, RecentEntry } from '../documents/types';
import { AppMark } from '../catalogue/AppMark';
import { appInfo, isAppSlug, kindOfApp } from '../catalogue/catalogue';
import { MagnifierIcon } from '../editor-kit/icons';
import { ThemeToggle } from '../editor-kit/ThemeToggle';
import { NewDocumentDialog } from './NewDocumentDialog';
import { PresetCard } from './PresetCard';
import { appRecents, reopenRecent, shownTitle } from './recents';
import type { Theme } from './types';
import './AppHome.css';

export interface AppHomeProps {
  app: string;
  theme: string;
  onSetTheme: (theme: Theme) => void;
  onNew: (presetKey: string, template: boolean) => void;
  /** A path chosen in the open dialog, still to be read. */
  onOpen: (path: string) => void;
  /** A recent's document, read and parsed already. */
  onOpenDoc: (doc: Document) => void;
}

/** The home of Lettra, Ravelle or Tallix: its recents, new documents and templates. */
export function AppHome({ app, theme, onSetTheme, onNew, onOpen, onOpenDoc }: AppHomeProps) {
  const [recents, setRecents] = useState<RecentEntry[]>([]);
  const [query, setQuery] = useState('');
  const [dialogOpen, setDialogOpen] = useState(false);
  const checking = useRef(new Set<string>());

  const info = appInfo(app);
  const name = info?.name ?? app;
  const word = name.toLowerCase();
  const kind = (isAppSlug(app) ? kindOfApp(app) : null) ?? '';
  const noun = isDocumentKind(kind) ? DocumentKinds[kind].noun : 'Document';
  const presets = presetsForApp(app);
  const templates = templatesForApp(app);

  const reload = useCallback(async () => {
    try {
      setRecents(await loadRecents());
    } catch {
      // An unreadable store leaves the cards as they were.
    }
  }, []);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the recents are set once the store is read, after the effect
    void reload();
  }, [reload]);

  const openCard = async (entry: RecentEntry) => {
    // A second click while the file is being checked would alert twice.
    if (checking.current.has(entry.id)) return;
    checking.current.add(entry.id);
    try {
      await reopenRecent(entry, {
        check: openDocumentFile,
        // A notes-folder file carries no kind; it opens as a note. A kind of no app opens nothing.
        open: (file) => {
          const doc = asOpenedDocument(file);
          if (isKnownDocument(doc)) onOpenDoc(doc);
        },
        alert: (message) => window.alert(message),
        remove: removeRecent,
        reload,
      });
    } finally {
      checking.current.delete(entry.id);
    }
  };

  const removeCard = async (id: string) => {
    try {
      await removeRecent(id);
    } catch {
      // The store could not be loaded; the reload shows what is stored.
    }
    await reload();
  };

  const openFile = async () => {
    try {
      const path = await pickSuiteFile();
      if (path) onOpen(path);
    } catch {
      // No dialog service: nothing to open.
    }
  };

  const shown = appRecents(recents, kind, query);

  return (
    <div className="app-home">
      <header className="topbar">
        <label className="search">
          <MagnifierIcon size={16} />
          <input
            value={query}
            placeholder={`Search recent ${word}`}
            aria-label={`Search recent ${word}`}
            spellCheck={false}
            onChange={(e) => setQuery(e.target.value)}
          />
        </label>
        <div className="spacer" />
        <button type="button" className="btn sm" onClick={() => setDialogOpen(true)}>
          {`+ New ${noun.toLowerCase()}`}
        </button>
        <ThemeToggle theme={theme} onSetTheme={onSetTheme} />
      </header>

      <div className="wrap">
        <div className="ah-hero">
          <span className="ah-mark">
            <AppMark app={app} size={84} />
          </span>
          <div>
            <h1 className="ah-name">{name}</h1>
            {info && <p className="ah-tag">{info.tagline}</p>}
          </div>
        </div>

        <div className="section-h">
          <h2>Recent</h2>
          <button type="button" className="btn ghost sm" onClick={() => void openFile()}>
            Open a file
          </button>
        </div>

        {shown.length > 0 ? (
          <div className="grid">
            {shown.map((entry) => (
              <div
                key={entry.id}
                className="doc"
                role="button"
                tabIndex={0}
                onClick={() => void openCard(entry)}
                onKeyDown={(e) => {
                  if (e.target === e.currentTarget && (e.key === 'Enter' || e.key === ' ')) {
                    e.preventDefault();
                    void openCard(entry);
                  }
                }}
              >
                <button
                  type="button"
                  className="del"
                  title="Remove from recents"
                  aria-label="Remove from recents"
                  onClick={(e) => {
                    e.stopPropagation();
                    void removeCard(entry.id);
                  }}
                  onKeyDown={(e) => e.stopPropagation()}
                >
                  ✕
                </button>
                <div className="thumb">
                  <span className="kind">
                    <AppMark app={app} size={36} />
                  </span>
                </div>
                <div className="meta">
                  <div className="dt">{shownTitle(entry)}</div>
                  <div className="du">
                    <span className={entry.cloud === true ? 'badge cloud' : 'badge local'}>
                      {entry.cloud === true ? 'CLOUD' : 'LOCAL'}
                    </span>{' '}
                    <span>{relativeTime(entry.updated)}</span>
                  </div>
                </div>
              </div>
            ))}
          </div>
        ) : (
          <div className="empty">
            <div className="ei">
              <AppMark app={app} size={48} />
            </div>
            {query ? (
              <>
                <p className="e1">No matches</p>
                <p className="e2">Try a different search.</p>
              </>
            ) : (
              <>
                <p className="e1">Nothing here yet</p>
                <p className="e2">{`Create your first ${word} from a preset or template below.`}</p>
              </>
            )}
          </div>
        )}

        {templates.length > 0 && (
          <>
            <div className="section-h ah-tplhead">
              <h2>Templates</h2>
              <span className="ah-tplnote">Predesigned content. Tweak and go.</span>
            </div>
            <div className="ah-tplgrid">
              {templates.map((p) => (
                <PresetCard key={p.key} app={app} preset={p} onChoose={() => onNew(p.key, true)} />
              ))}
            </div>
          </>
        )}
      </div>

      {dialogOpen && presets.length > 0 && (
        <NewDocumentDialog
          app={app}
          appWord={word}
          presets={presets}
          onChoose={(key) => {
            setDialogOpen(false);
            onNew(key, false);
          }}
          onClose={() => setDialogOpen(false)}
        />
      )}
    </div>
  );
}
