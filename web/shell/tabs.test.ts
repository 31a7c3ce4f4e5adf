import { describe, expect, it } from 'vitest';
import type { Document } from '../documents/types';
import { APP_SLUGS } from '../catalogue/catalogue';
import { isDocumentSurface, type Surface } from './tabSurface';
import { activeTab, tabsReducer, type TabsAction, type TabsState } from './tabs';

// Notation: "id:surface" per tab, "*" marks the active one. Surfaces: "home",
// an app slug for its home, or "kind#docId" for an editor holding that document.
const docs = new Map<string, Document>();
function doc(kind: string, id: string, path: string | null = null): Document {
  return { id, kind, title: '', preset: null, updated: 0, path, cloud: false, body: '' } as unknown as Document;
}
function surfaceOf(text: string): Surface {
  if (text === 'home') return { kind: 'office-home' };
  const [kind, docId] = text.split('#');
  if (docId === undefined) return { kind: 'app-home', app: kind as never };
  if (!docs.has(docId)) docs.set(docId, doc(kind, docId));
  return { kind: kind as never, doc: docs.get(docId)! };
}
function st(...tabs: string[]): TabsState {
  let activeId = '';
  const list = tabs.map((t) => {
    const active = t.endsWith('*');
    const [id, surface] = (active ? t.slice(0, -1) : t).split(':');
    if (active) activeId = id;
    return { id, surface: surfaceOf(surface) };
  });
  return { tabs: list, activeId };
}
function show(state: TabsState): string[] {
  const active = activeTab(state).id;
  return state.tabs.map((tab) => {
    const s = tab.surface;
    const text = s.kind === 'office-home' ? 'home' : s.kind === 'app-home' ? s.app : `${s.kind}#${s.doc.id}`;
    return `${tab.id}:${text}${tab.id === active ? '*' : ''}`;
  });
}

const N = 'n'; // the fresh id every creating action offers

describe('tabsReducer', () => {
  it.each<[string, string[], TabsAction, string[]]>([
    ['openApp adds the home at the end', ['a:home*'], { type: 'openApp', app: 'ravelle', newId: N }, ['a:home', 'n:ravelle*']],
    ['openApp twice keeps one home', ['a:home', 'b:ravelle*'], { type: 'openApp', app: 'ravelle', newId: N }, ['a:home', 'b:ravelle*']],
    ['openApp activates the first of two homes', ['a:home*', 'b:lettra', 'c:lettra'], { type: 'openApp', app: 'lettra', newId: N }, ['a:home', 'b:lettra*', 'c:lettra']],
    ['goHome activates the first Home', ['a:tallix', 'b:home', 'c:home*'], { type: 'goHome', newId: N }, ['a:tallix', 'b:home*', 'c:home']],
    ['goHome in an app window adds Home beside it', ['a:tallix*'], { type: 'goHome', newId: N }, ['a:tallix', 'n:home*']],
    ['openDocument appends an editor tab', ['a:home*'], { type: 'openDocument', doc: doc('tallix', 'x'), newId: N }, ['a:home', 'n:tallix#x*']],
    ['openDocument of a note opens the note editor', ['a:home*'], { type: 'openDocument', doc: doc('note', 'q'), newId: N }, ['a:home', 'n:note#q*']],
    ['openDocument with an open id activates that tab', ['a:lettra#d1', 'b:home*'], { type: 'openDocument', doc: doc('lettra', 'd1', '/elsewhere'), newId: N }, ['a:lettra#d1*', 'b:home']],
    ['openDocument of an unknown kind does nothing', ['a:home*'], { type: 'openDocument', doc: doc('folder', 'z'), newId: N }, ['a:home*']],
    ['openDocument without a kind does nothing', ['a:home*'], { type: 'openDocument', doc: { id: 'k' } as unknown as Document, newId: N }, ['a:home*']],
    ['addTab always adds', ['a:lettra#d2*'], { type: 'addTab', surface: surfaceOf('lettra#d2'), newId: N }, ['a:lettra#d2', 'n:lettra#d2*']],
    ['goBack turns a sheet into the Tallix home', ['a:home', 'b:tallix#s1*'], { type: 'goBack', tabId: 'b' }, ['a:home', 'b:tallix*']],
    ['goBack of a note gives Jotta', ['a:note#n1*'], { type: 'goBack', tabId: 'a' }, ['a:jotta*']],
    ['goBack may leave two equal homes', ['a:lettra', 'b:lettra#d3*'], { type: 'goBack', tabId: 'b' }, ['a:lettra', 'b:lettra*']],
    ['goBack acts on its own tab, not the active one', ['a:ravelle#p1', 'b:home*'], { type: 'goBack', tabId: 'a' }, ['a:ravelle', 'b:home*']],
    ['goBack of a tab no longer in an editor does nothing', ['a:tallix*'], { type: 'goBack', tabId: 'a' }, ['a:tallix*']],
    ['goBack of a closed tab does nothing', ['a:home*'], { type: 'goBack', tabId: 'gone' }, ['a:home*']],
    ['closing the single tab starts a new Home', ['a:tallix*'], { type: 'closeTab', tabId: 'a', newId: N }, ['n:home*']],
    ['closing a single Home starts it afresh', ['a:home*'], { type: 'closeTab', tabId: 'a', newId: N }, ['n:home*']],
    ['closing the active middle tab activates its right neighbour', ['a:home', 'b:lettra*', 'c:tallix'], { type: 'closeTab', tabId: 'b', newId: N }, ['a:home', 'c:tallix*']],
    ['closing the active last tab activates the new last', ['a:home', 'b:lettra', 'c:tallix*'], { type: 'closeTab', tabId: 'c', newId: N }, ['a:home', 'b:lettra*']],
    ['closing an inactive tab keeps the active one', ['a:home', 'b:lettra*', 'c:tallix'], { type: 'closeTab', tabId: 'a', newId: N }, ['b:lettra*', 'c:tallix']],
    ['closing an unknown id does nothing', ['a:home*', 'b:lettra'], { type: 'closeTab', tabId: 'zz', newId: N }, ['a:home*', 'b:lettra']],
    ['closeActive closes the active tab', ['a:home', 'b:lettra*', 'c:tallix'], { type: 'closeActive', newId: N }, ['a:home', 'c:tallix*']],
    ['closeActive on a single tab starts a new Home', ['a:lettra*'], { type: 'closeActive', newId: N }, ['n:home*']],
    ['select activates', ['a:home*', 'b:lettra'], { type: 'select', tabId: 'b' }, ['a:home', 'b:lettra*']],
    ['select of an unknown id does nothing', ['a:home*', 'b:lettra'], { type: 'select', tabId: 'zz' }, ['a:home*', 'b:lettra']],
    ['cycle forward wraps to the first', ['a:home', 'b:lettra', 'c:tallix*'], { type: 'cycle', step: 1 }, ['a:home*', 'b:lettra', 'c:tallix']],
    ['cycle back wraps to the last', ['a:home*', 'b:lettra', 'c:tallix'], { type: 'cycle', step: -1 }, ['a:home', 'b:lettra', 'c:tallix*']],
    ['cycle with one tab changes nothing', ['a:home*'], { type: 'cycle', step: 1 }, ['a:home*']],
  ])('%s', (_name, before, action, after) => {
    const state = st(...before);
    const frozen = JSON.stringify(show(state));
    expect(show(tabsReducer(state, action))).toEqual(after);
    expect(JSON.stringify(show(state))).toBe(frozen); // the old state is left alone
  });

  it('keeps the document object the tab already holds', () => {
    const state = st('a:lettra#keep*');
    const held = (state.tabs[0].surface as { doc: Document }).doc;
    const next = tabsReducer(state, { type: 'openDocument', doc: doc('lettra', 'keep', '/other'), newId: N });
    expect((next.tabs[0].surface as { doc: Document }).doc).toBe(held);
  });

  it('a stale active id counts as the first tab', () => {
    const state = { ...st('a:home', 'b:lettra'), activeId: 'ghost' };
    expect(show(tabsReducer(state, { type: 'closeTab', tabId: 'a', newId: N }))).toEqual(['b:lettra*']);
    expect(show(tabsReducer(state, { type: 'cycle', step: 1 }))).toEqual(['a:home', 'b:lettra*']);
  });

  it('never leaves the strip empty or the active id dangling over random sequences', () => {
    let seed = 7;
    const rand = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    const kinds = ['lettra', 'tallix', 'ravelle', 'note', 'other'];
    let next = 0;
    for (let run = 0; run < 40; run++) {
      let state = st('t0:home*');
      for (let step = 0; step < 200; step++) {
        const ids = state.tabs.map((t) => t.id);
        const pick = () => (rand(5) === 0 ? 'missing' : ids[rand(ids.length)]);
        const newId = `t${++next}`;
        const actions: TabsAction[] = [
          { type: 'openApp', app: APP_SLUGS[rand(5)], newId },
          { type: 'goHome', newId },
          { type: 'openDocument', doc: doc(kinds[rand(5)], `d${rand(8)}`), newId },
          { type: 'goBack', tabId: pick() },
          { type: 'closeTab', tabId: pick(), newId },
          { type: 'closeTab', tabId: pick(), newId },
          { type: 'closeActive', newId },
          { type: 'select', tabId: pick() },
          { type: 'cycle', step: rand(2) ? 1 : -1 },
        ];
        state = tabsReducer(state, actions[rand(actions.length)]);
        expect(state.tabs.length).toBeGreaterThan(0);
        expect(state.tabs.some((t) => t.id === state.activeId)).toBe(true);
        expect(new Set(state.tabs.map((t) => t.id)).size).toBe(state.tabs.length);
        const docIds = state.tabs.flatMap((t) => (isDocumentSurface(t.surface) ? [t.surface.doc.id] : []));
        expect(new Set(docIds).size).toBe(docIds.length);
      }
    }
  });
});
