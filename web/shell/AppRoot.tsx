import { useEffect, useMemo, useReducer, useState } from 'react';
import { canRun, keyCommand, menuEventCommand, runAction, type ActionContext } from '../actions/registry';
import { isKnownDocument } from '../documents/decode';
import { asOpenedDocument, onDocumentChanged, openDocumentFile } from '../documents/model';
import { newDocumentId } from '../documents/ids';
import { openFailureText } from '../documents/openLimits';
import { pickSuiteFile, SHOW_TAB_EVENT, signalReady, type ShownTab } from '../host/native';
import type { Document } from '../documents/types';
import type { AppSlug } from '../catalogue/catalogue';
import { listen, windowLabel } from '../host/bridge';
import { BootScreen } from './Loading';
import { ResizeEdges } from './ResizeEdges';
import { createDocument } from './newDocument';
import { readStartSettings, storeOnboarded, storeTheme } from './startup';
import { documentSurface, initialSurface, isDocumentSurface, isMainWindow, pageSources, tabAppKey, tabTitle } from './tabSurface';
import { OpenFiles, pathOf } from './openFiles';
import { useSurfaces } from './surfaceComponents';
import { useLatest } from '../editor-kit/useLatest';
import { useStore } from '../editor-kit/store';
import { TabPane, type SurfaceActions } from './TabPane';
import { TabStrip, type TabEntry } from './TabStrip';
import { activeTab, initialTabs, tabsReducer, type TabsAction, type TabsState } from './tabs';
import { noteTabAsked } from '../editor-kit/focus';
import { applyTheme, otherTheme, type Theme } from './theme';
import { TitleBar } from './TitleBar';

export const OPEN_FAILED = "Couldn't open that file as a Marlune document.";

type Onboarding = 'undecided' | 'shown' | 'hidden';


function alertQuietly(text: string) {
  try {
    window.alert(text);
  } catch {
    // No alert in this page; nothing else to tell the user with.
  }
}

function stripEntries(state: TabsState): TabEntry[] {
  return state.tabs.map((tab) => ({ id: tab.id, title: tabTitle(tab.surface), app: tabAppKey(tab.surface) }));
}

export function AppRoot() {
  const surfaces = useSurfaces();
  const [tabs, dispatch] = useReducer(tabsReducer, undefined, () => initialTabs(initialSurface(pageSources), newDocumentId()));
  // The theme as last set, for a toggle that comes before the page has drawn the one before.
  const [{ theme }, themeStore] = useStore<{ theme: Theme }>(() => ({ theme: 'light' }));
  const [onboarding, setOnboarding] = useState<Onboarding>('undecided');
  const [, redraw] = useReducer((n: number) => n + 1, 0);

  // Menu events and late answers act on the state of their moment.
  const tabsRef = useLatest(tabs);
  // eslint-disable-next-line react-hooks/refs -- the list keeps the getter for its claims and publishes, not for a render
  const [openFiles] = useState(() => new OpenFiles(() => tabsRef.current.tabs));

  const actions = useMemo(() => {
    // Every tab asked for is noted first: an editor mounting in it later takes the focus only if nobody else got it since.
    const ask = (action: TabsAction) => {
      noteTabAsked();
      dispatch(action);
    };
    const setTheme = (next: Theme) => {
      themeStore.set({ theme: next });
      applyTheme(next);
      void storeTheme(next);
    };
    // Every file opened, whatever the way, is first looked for in the tabs of every
    // window; a tab that shows it already is brought forward in place of a second copy.
    // The settle draws again, so that the host hears what the tabs show once the new
    // tab is in, or that a claim whose tab never came is dropped.
    const settle = (newId: string) => {
      openFiles.settle(newId);
      redraw();
    };
    const openDocument = (doc: Document) => {
      noteTabAsked();
      const path = pathOf(doc);
      const sameId = tabsRef.current.tabs.some((tab) => isDocumentSurface(tab.surface) && tab.surface.doc.id === doc.id);
      if (!path || sameId) {
        dispatch({ type: 'openDocument', doc, newId: newDocumentId() });
        return;
      }
      const newId = newDocumentId();
      void openFiles.alreadyShown(path, newId).then((shown) => {
        if (!shown) dispatch({ type: 'openDocument', doc, newId });
        settle(newId);
      });
    };
    // Asked for now; the tab comes once the file is read.
    const openPath = (path: string) => {
      noteTabAsked();
      const newId = newDocumentId();
      void openFiles
        .alreadyShown(path, newId)
        .then(async (shown) => {
          if (shown) return;
          try {
            const doc = asOpenedDocument(await openDocumentFile(path));
            // A kind of no app opens nothing.
            if (isKnownDocument(doc)) dispatch({ type: 'openDocument', doc, newId });
          } catch (err) {
            alertQuietly(openFailureText(OPEN_FAILED, err));
          }
        })
        .finally(() => settle(newId));
    };
    const openFromDialog = () => {
      pickSuiteFile().then(
        (path) => {
          if (path) openPath(path);
        },
        (err) => alertQuietly(`Couldn't show the open dialog. ${String(err)}`),
      );
    };
    const surface: SurfaceActions = {
      openApp: (app: AppSlug) => ask({ type: 'openApp', app, newId: newDocumentId() }),
      openPath,
      openDocument,
      newDocument: (app, presetKey, template) => {
        const doc = createDocument(app, presetKey, template);
        const made = doc && documentSurface(doc);
        if (made) ask({ type: 'addTab', surface: made, newId: newDocumentId() });
      },
      goBack: (tabId) => ask({ type: 'goBack', tabId }),
      setTheme,
    };
    const shell = {
      openApp: surface.openApp,
      goHome: () => ask({ type: 'goHome', newId: newDocumentId() }),
      closeActiveTab: () => ask({ type: 'closeActive', newId: newDocumentId() }),
      cycleTab: (step) => ask({ type: 'cycle', step }),
      openFromDialog,
      toggleTheme: () => setTheme(otherTheme(themeStore.get().theme)),
    } satisfies ActionContext;
    return {
      surface,
      shell,
      closeTab: (tabId: string) => ask({ type: 'closeTab', tabId, newId: newDocumentId() }), select: (tabId: string) => ask({ type: 'select', tabId }) };
  }, [openFiles, tabsRef, themeStore]);

  // Start: the settings, then tell the host the launcher can be shown.
  useEffect(() => {
    let gone = false;
    const main = isMainWindow();
    void readStartSettings(main).then((start) => {
      if (gone) return;
      if (start.theme) {
        themeStore.set({ theme: start.theme });
      }
      setOnboarding(start.showOnboarding ? 'shown' : 'hidden');
      if (main) void signalReady();
    });
    return () => {
      gone = true;
    };
  }, [themeStore]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const id = keyCommand(event);
      if (!id || !canRun(id, actions.shell)) return;
      event.preventDefault();
      runAction(id, actions.shell);
    };
    window.addEventListener('keydown', onKey);
    let stop: (() => void) | undefined;
    let gone = false;
    listen('wyr://menu', (payload) => {
      const id = menuEventCommand(payload);
      if (id) runAction(id, actions.shell);
    }).then(
      (unlisten) => (gone ? unlisten() : (stop = unlisten)),
      () => undefined,
    );
    // A file opened in another window that one of these tabs shows.
    let stopShowTab: (() => void) | undefined;
    listen<ShownTab>(SHOW_TAB_EVENT, (shown) => {
      let label: string | undefined;
      try {
        label = windowLabel();
      } catch {
        return;
      }
      if (shown && shown.window === label && typeof shown.tab === 'string') actions.select(shown.tab);
    }).then(
      (unlisten) => (gone ? unlisten() : (stopShowTab = unlisten)),
      () => undefined,
    );
    return () => {
      gone = true;
      window.removeEventListener('keydown', onKey);
      stop?.();
      stopShowTab?.();
    };
  }, [actions]);

  // The host hears what the tabs show after each draw that changed it.
  useEffect(() => openFiles.publish());

  const entries = stripEntries(tabs);
  // A save makes the next state of its document; the tab takes it, and the strip and
  // the host's list of open files follow on the next draw.
  useEffect(() => onDocumentChanged((next, previous) => dispatch({ type: 'replaceDocument', previous, next })), []);

  if (onboarding === 'undecided') {
    return <BootScreen />;
  }

  if (onboarding === 'shown') {
    const done = () => {
      void storeOnboarded().finally(() => setOnboarding('hidden'));
    };
    return (
      <div className="app-shell ob-shell-root">
        <ResizeEdges />
        <surfaces.Onboarding onTheme={(look) => actions.surface.setTheme(look === 'dark' ? 'dark' : 'light')} onDone={done} />
      </div>
    );
  }

  const active = activeTab(tabs).id;
  const toggleTheme = actions.shell.toggleTheme;
  return (
    <div className="app-shell">
      <TitleBar
        theme={theme}
        onNew={(kind) => actions.surface.openApp(kind === 'note' ? 'jotta' : kind)}
        onOpen={actions.shell.openFromDialog}
        onToggleTheme={toggleTheme}
      />
      <TabStrip tabs={entries} activeId={active} onSelect={actions.select} onClose={actions.closeTab} onNew={actions.shell.goHome} />
      <ResizeEdges />
      <div className="app-view">
        {tabs.tabs.map((tab) => (
          <div key={tab.id} className="tab-pane" data-tab-id={tab.id} style={{ display: tab.id === active ? 'flex' : 'none' }}>
            <TabPane tab={tab} theme={theme} actions={actions.surface} />
          </div>
        ))}
      </div>
      <surfaces.CommandPalette
        onOpenApp={actions.surface.openApp}
        onOpenPath={actions.surface.openPath}
        onToggleTheme={toggleTheme}
        onPickOpen={actions.shell.openFromDialog}
      />
    </div>
  );
}
