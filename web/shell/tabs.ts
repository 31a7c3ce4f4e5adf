// The tab rules of a window as a pure reducer. Every action that may create a
// tab carries the fresh id to give it, so the reducer itself stays
// deterministic; the strip is never left empty.
import type { Document } from '../documents/types';
import type { AppSlug } from '../catalogue/catalogue';
import { appHome, documentSurface, homeOfEditor, isDocumentSurface, officeHome, type DocumentSurface, type Surface, type Tab } from './tabSurface';

export interface TabsState {
  /** In strip order; never empty. */
  readonly tabs: readonly Tab[];
  readonly activeId: string;
}

export type TabsAction =
  /** Activates the first home of the app, else appends one. */
  | { type: 'openApp'; app: AppSlug; newId: string }
  /** Activates the first office home, else appends one. */
  | { type: 'goHome'; newId: string }
  /** Activates the tab already holding a document of that id, else appends an editor tab. */
  | { type: 'openDocument'; doc: Document; newId: string }
  /** The tab holding `previous` holds `next` from now on (a save made it). */
  | { type: 'replaceDocument'; previous: Document; next: Document }
  /** Appends a tab and activates it, whatever the other tabs hold. */
  | { type: 'addTab'; surface: Surface; newId: string }
  /** Turns the editor in that tab back into its app's home, keeping the tab's id and place. */
  | { type: 'goBack'; tabId: string }
  | { type: 'closeTab'; tabId: string; newId: string }
  /** Closes whichever tab is active when the action is applied. */
  | { type: 'closeActive'; newId: string }
  | { type: 'select'; tabId: string }
  /** Moves the active tab by one, wrapping at both ends. */
  | { type: 'cycle'; step: 1 | -1 };

export function initialTabs(surface: Surface, id: string): TabsState {
  return { tabs: [{ id, surface }], activeId: id };
}

/** Index of the active tab: the tab with the active id, or the first one. */
export function activeIndex(state: TabsState): number {
  const index = state.tabs.findIndex((tab) => tab.id === state.activeId);
  return index < 0 ? 0 : index;
}

export function activeTab(state: TabsState): Tab {
  return state.tabs[activeIndex(state)];
}

function activate(state: TabsState, id: string): TabsState {
  return state.activeId === id ? state : { ...state, activeId: id };
}

function append(state: TabsState, surface: Surface, id: string): TabsState {
  return { tabs: [...state.tabs, { id, surface }], activeId: id };
}

function activateOrAppend(state: TabsState, matches: (surface: Surface) => boolean, make: () => Surface, id: string): TabsState {
  const found = state.tabs.find((tab) => matches(tab.surface));
  return found ? activate(state, found.id) : append(state, make(), id);
}

export function tabsReducer(state: TabsState, action: TabsAction): TabsState {
  switch (action.type) {
    case 'openApp':
      return activateOrAppend(
        state,
        (s) => s.kind === 'app-home' && s.app === action.app,
        () => appHome(action.app),
        action.newId,
      );

    case 'goHome':
      return activateOrAppend(state, (s) => s.kind === 'office-home', officeHome, action.newId);

    case 'openDocument': {
      // Compared by id alone: the same document opened from another path stays
      // in the tab that already holds it, with the object that tab holds.
      const same = state.tabs.find((tab) => isDocumentSurface(tab.surface) && tab.surface.doc.id === action.doc.id);
      if (same) return activate(state, same.id);
      const surface = documentSurface(action.doc);
      return surface ? append(state, surface, action.newId) : state;
    }

    case 'addTab':
      return append(state, action.surface, action.newId);

    case 'replaceDocument': {
      const index = state.tabs.findIndex((tab) => isDocumentSurface(tab.surface) && tab.surface.doc === action.previous);
      if (index < 0) return state;
      const tab = state.tabs[index];
      const tabs = state.tabs.slice();
      tabs[index] = { id: tab.id, surface: { ...(tab.surface as DocumentSurface), doc: action.next } };
      return { ...state, tabs };
    }

    case 'goBack': {
      const index = state.tabs.findIndex((tab) => tab.id === action.tabId);
      if (index < 0) return state;
      const surface = state.tabs[index].surface;
      // A Back that arrives after its tab already left the editor changes nothing.
      if (!isDocumentSurface(surface)) return state;
      const tabs = state.tabs.slice();
      tabs[index] = { id: action.tabId, surface: appHome(homeOfEditor(surface.kind)) };
      return { ...state, tabs };
    }

    case 'closeTab': {
      const index = state.tabs.findIndex((tab) => tab.id === action.tabId);
      if (index < 0) return state;
      if (state.tabs.length === 1) return initialTabs(officeHome(), action.newId);
      const tabs = state.tabs.filter((_, i) => i !== index);
      if (state.tabs[activeIndex(state)].id !== action.tabId) {
        return { tabs, activeId: activeTab(state).id };
      }
      return { tabs, activeId: tabs[Math.min(index, tabs.length - 1)].id };
    }

    case 'closeActive':
      return tabsReducer(state, { type: 'closeTab', tabId: activeTab(state).id, newId: action.newId });

    case 'select':
      return state.tabs.some((tab) => tab.id === action.tabId) ? activate(state, action.tabId) : state;

    case 'cycle': {
      const count = state.tabs.length;
      const next = (activeIndex(state) + action.step + count) % count;
      return activate(state, state.tabs[next].id);
    }
  }
}
