import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost, type FakeHost } from '../testing/fake-host';

const bridge = vi.hoisted(() => ({
  host: null as FakeHost | null,
  label: 'wyr-tallix',
  events: new Map<string, Set<(payload: unknown) => void>>(),
}));
vi.mock('../host/bridge', () => ({
  invoke: (cmd: string, args?: Record<string, unknown>) => bridge.host!.invoke(cmd, args),
  windowLabel: () => bridge.label,
  listen: async (event: string, handler: (payload: unknown) => void) => {
    if (!bridge.events.has(event)) bridge.events.set(event, new Set());
    bridge.events.get(event)!.add(handler);
    return () => bridge.events.get(event)!.delete(handler);
  },
}));

import { documentChanged } from '../documents/model';
import type { Document } from '../documents/types';
import { resetSettingsStoreForTests } from '../documents/settings';
import { AppRoot } from './AppRoot';
import { RenderErrorBoundary, rootOptions } from './ErrorBoundary';
import { placeholderSurfaces, SurfacesProvider, type EditorProps, type SurfaceComponents } from './surfaceComponents';

const SHEET = '/docs/Copy.wysheet';
const sheetText = (id = 'copy1') => JSON.stringify({ id, kind: 'tallix', title: 'Copy', path: null, body: {} });
const sheetDoc = (): Document => ({ ...JSON.parse(sheetText()), path: SHEET }) as Document;

function StubEditor({ doc, onBack }: EditorProps) {
  return (
    <div data-testid={`editor-${doc.id}`}>
      <button type="button" onClick={onBack}>Back</button>
      <button
        type="button"
        onClick={() => {
          // As "Save to…" does: the state first, with its notice, then the new path.
          documentChanged(doc);
          // eslint-disable-next-line react-hooks/immutability -- as a save does: it writes the tab's document in place
          (doc as { path: string | null }).path = '/docs/Moved.wysheet';
        }}
      >
        Save to
      </button>
    </div>
  );
}

// Every way a page opens a file, as the surfaces hand it to the root.
const stubs: SurfaceComponents = {
  ...placeholderSurfaces,
  OfficeHome: ({ onOpenLocal }) => (
    <button type="button" onClick={() => onOpenLocal(SHEET)}>
      office recent
    </button>
  ),
  AppHome: ({ onOpen, onOpenDoc }) => (
    <div>
      <button type="button" onClick={() => onOpen(SHEET)}>app home open dialog</button>
      <button type="button" onClick={() => onOpenDoc(sheetDoc())}>app home recent</button>
    </div>
  ),
  FileBrowser: ({ onOpenDoc }) => (
    <button type="button" onClick={() => onOpenDoc(sheetDoc())}>
      hollin row
    </button>
  ),
  CommandPalette: ({ onOpenPath, onPickOpen }) => (
    <div>
      <button type="button" onClick={() => onOpenPath(SHEET)}>palette recent</button>
      <button type="button" onClick={onPickOpen}>palette open</button>
    </div>
  ),
  SheetEditor: StubEditor,
};

let host: FakeHost;
// The host's registry: which tab of which window shows each path (the fake takes paths as real).
let shownBy: Map<string, { window: string; tab: string }>;

const emit = (event: string, payload: unknown) => {
  for (const handler of [...(bridge.events.get(event) ?? [])]) handler(payload);
};

beforeEach(() => {
  host = bridge.host = createFakeHost();
  host.handlers['plugin:window|is_maximized'] = () => false;
  host.handlers['plugin:dialog|open'] = () => SHEET;
  host.settings.set('onboarded', 'true');
  host.files.set(SHEET, sheetText());
  shownBy = new Map();
  host.handlers.claim_open_file = ({ path, tab }) => {
    const held = shownBy.get(String(path));
    if (!held) {
      shownBy.set(String(path), { window: bridge.label, tab: String(tab) });
      return null;
    }
    if (held.window === bridge.label && held.tab === tab) return null;
    // Every page hears it; the holder's acts.
    emit('wyr://show-tab', held);
    return held;
  };
  host.handlers.set_open_files = ({ tabs, paths }) => {
    for (const [path, held] of [...shownBy]) if (held.window === bridge.label) shownBy.delete(path);
    (paths as string[]).forEach((path, i) => shownBy.set(path, { window: bridge.label, tab: (tabs as string[])[i] }));
    return null;
  };
  bridge.label = 'wyr-tallix';
  bridge.events.clear();
  resetSettingsStoreForTests();
  window.history.replaceState(null, '', '/index.html');
  vi.spyOn(window, 'alert').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

async function mounted() {
  render(
    <RenderErrorBoundary>
      <SurfacesProvider value={stubs}>
        <AppRoot />
      </SurfacesProvider>
    </RenderErrorBoundary>,
    rootOptions,
  );
  await screen.findByRole('tablist');
}

const strip = () =>
  [...document.querySelectorAll('.tab')].map(
    (tab) => tab.querySelector('.tab-title')!.textContent! + (tab.classList.contains('is-active') ? '*' : ''),
  );
// A text in the active tab's pane: every pane stays mounted.
const inActivePane = (text: string) => within(document.querySelector<HTMLElement>('.tab-pane[style*="flex"]')!).getByText(text);
const activeTabId = () => document.querySelector('.tab.is-active')!.getAttribute('data-tab-id')!;
const settle = () => act(async () => void (await new Promise((r) => setTimeout(r, 10))));
const claims = () => host.calls.filter(([c]) => c === 'claim_open_file').map(([, a]) => a.path);
const ctrl = (key: string) => act(() => void fireEvent.keyDown(window, { key, ctrlKey: true }));

// Each way to open a file: its name, the home it is on, and the open itself. The
// window is wyr-tallix, whose first tab is Tallix's home.
// (fireEvent runs in act itself; a menu must be drawn open before its item is clicked.)
const routes: Array<[string, 'office' | 'tallix' | 'hollin', () => void]> = [
  ['a recent of the office home', 'office', () => fireEvent.click(screen.getByText('office recent'))],
  ['a recent of an app home', 'tallix', () => fireEvent.click(screen.getByText('app home recent'))],
  ["an app home's open dialog", 'tallix', () => fireEvent.click(screen.getByText('app home open dialog'))],
  ['a row of Hollin', 'hollin', () => fireEvent.click(screen.getByText('hollin row'))],
  ['a recent of the palette', 'tallix', () => fireEvent.click(screen.getByText('palette recent'))],
  ["the palette's open dialog", 'tallix', () => fireEvent.click(screen.getByText('palette open'))],
  [
    'File > Open…',
    'tallix',
    () => {
      fireEvent.click(screen.getByText('File'));
      fireEvent.click(screen.getByText('Open…'));
    },
  ],
  ['the menu event "open"', 'tallix', () => act(() => emit('wyr://menu', 'open'))],
];

async function mountedOn(home: 'office' | 'tallix' | 'hollin') {
  if (home === 'hollin') window.history.replaceState(null, '', '/index.html#hollin');
  await mounted();
  if (home === 'office') await ctrl('t');
}

describe('one file, one tab, across the windows', () => {
  it.each(routes)('%s: a file another window shows brings that tab forward, none is added here', async (_name, home, open) => {
    shownBy.set(SHEET, { window: 'wyr-hollin', tab: 'h1' });
    await mountedOn(home);
    const before = strip();
    open();
    await waitFor(() => expect(claims()).toEqual([SHEET]));
    await settle();
    expect(strip()).toEqual(before);
    expect(screen.queryByTestId('editor-copy1')).toBeNull();
    expect(shownBy.get(SHEET)).toEqual({ window: 'wyr-hollin', tab: 'h1' });
  });

  it.each(routes)('%s: a file no tab shows gets one tab, which it then brings forward', async (_name, home, open) => {
    await mountedOn(home);
    open();
    await screen.findByTestId('editor-copy1');
    const tab = activeTabId();
    await waitFor(() => expect(shownBy.get(SHEET)).toEqual({ window: 'wyr-tallix', tab }));
    const count = strip().length;
    act(() => fireEvent.click(screen.getAllByRole('tab')[0]));
    open();
    await waitFor(() => expect(activeTabId()).toBe(tab));
    await settle();
    expect(strip()).toHaveLength(count);
  });

  it('the host asking for one of these tabs activates it; one of another window changes nothing', async () => {
    await mountedOn('tallix');
    act(() => fireEvent.click(inActivePane('app home recent')));
    await screen.findByTestId('editor-copy1');
    const tab = activeTabId();
    act(() => fireEvent.click(screen.getAllByRole('tab')[0]));
    act(() => emit('wyr://show-tab', { window: 'wyr-lettra', tab }));
    expect(strip()).toEqual(['Tallix*', 'Copy']);
    act(() => emit('wyr://show-tab', { window: 'wyr-tallix', tab }));
    expect(strip()).toEqual(['Tallix', 'Copy*']);
  });

  it('the host hears when a tab stops showing the file or shows it under a new path', async () => {
    const held = () => [...shownBy].filter(([, h]) => h.window === 'wyr-tallix').map(([path]) => path);
    await mountedOn('tallix');
    act(() => fireEvent.click(inActivePane('app home recent')));
    await screen.findByTestId('editor-copy1');
    await waitFor(() => expect(held()).toEqual([SHEET]));
    act(() => fireEvent.click(screen.getByText('Save to')));
    await waitFor(() => expect(held()).toEqual(['/docs/Moved.wysheet']));
    act(() => fireEvent.click(screen.getByText('Back')));
    await waitFor(() => expect(held()).toEqual([]));

    act(() => fireEvent.click(inActivePane('app home recent')));
    await screen.findByTestId('editor-copy1');
    await waitFor(() => expect(held()).toEqual([SHEET]));
    await ctrl('w');
    await waitFor(() => expect(held()).toEqual([]));
  });

  it('a file still being read stays held through other tab changes, and is let go when it cannot open', async () => {
    let release!: () => void;
    host.handlers.read_text_file = () => new Promise((resolve) => (release = () => resolve('not a document')));
    await mountedOn('tallix');
    act(() => fireEvent.click(screen.getByText('palette recent')));
    await waitFor(() => expect(shownBy.has(SHEET)).toBe(true));
    await ctrl('t');
    await settle();
    expect(shownBy.get(SHEET)?.window).toBe('wyr-tallix');
    await act(async () => release());
    await waitFor(() => expect(window.alert).toHaveBeenCalled());
    await waitFor(() => expect(shownBy.has(SHEET)).toBe(false));
    expect(strip()).toEqual(['Tallix', 'Home*']);
  });

  it('a host without the registry opens the file as before', async () => {
    delete host.handlers.claim_open_file;
    delete host.handlers.set_open_files;
    await mountedOn('office');
    act(() => fireEvent.click(inActivePane('office recent')));
    await screen.findByTestId('editor-copy1');
    expect(strip()).toEqual(['Tallix', 'Home', 'Copy*']);
  });
});
