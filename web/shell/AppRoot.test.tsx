import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost, type FakeHost } from '../testing/fake-host';

const bridge = vi.hoisted(() => ({
  host: null as FakeHost | null,
  label: 'main',
  menu: new Set<(payload: unknown) => void>(),
}));
vi.mock('../host/bridge', () => ({
  invoke: (cmd: string, args?: Record<string, unknown>) => bridge.host!.invoke(cmd, args),
  windowLabel: () => bridge.label,
  listen: async (event: string, handler: (payload: unknown) => void) => {
    if (event === 'wyr://menu') bridge.menu.add(handler);
    return () => bridge.menu.delete(handler);
  },
}));

import { documentChanged } from '../documents/model';
import { resetSettingsStoreForTests } from '../documents/settings';
import { AppHome } from '../launcher/AppHome';
import { AppRoot, OPEN_FAILED } from './AppRoot';
import { RenderErrorBoundary, rootOptions } from './ErrorBoundary';
import { placeholderSurfaces, SurfacesProvider, type EditorProps, type SurfaceComponents } from './surfaceComponents';

function StubEditor({ doc, onBack }: EditorProps) {
  return (
    <div data-testid={`editor-${doc.id}`}>
      <button type="button" onClick={onBack}>Back {doc.id}</button>
      <button
        type="button"
        onClick={() => {
          // eslint-disable-next-line react-hooks/immutability -- as a save does: it writes the tab's document in place
          doc.title = `Renamed ${doc.id}`;
          documentChanged(doc);
        }}
      >
        Rename {doc.id}
      </button>
    </div>
  );
}

let officeHomeThrows = false;
const stubs: SurfaceComponents = {
  ...placeholderSurfaces,
  OfficeHome: ({ onOpenLocal }) => {
    if (officeHomeThrows) throw new Error('home exploded');
    return (
      <div data-testid="office-home">
        <button type="button" onClick={() => onOpenLocal('/docs/a.wysheet')}>open a</button>
        <button type="button" onClick={() => onOpenLocal('/docs/b.wydoc')}>open b</button>
      </div>
    );
  },
  AppHome: ({ app, onNew }) => (
    <div data-testid={`home-${app}`}>
      <button type="button" onClick={() => onNew('novel', true)}>new {app}</button>
    </div>
  ),
  DocumentEditor: StubEditor,
  SheetEditor: StubEditor,
  Onboarding: ({ onDone, onTheme }) => (
    <div data-testid="onboarding">
      <button type="button" onClick={() => onTheme('dark')}>dark look</button>
      <button type="button" onClick={() => onTheme('system')}>system look</button>
      <button type="button" onClick={onDone}>done</button>
    </div>
  ),
};

let host: FakeHost;
let alerts: string[];

beforeEach(() => {
  host = bridge.host = createFakeHost();
  host.handlers.ready = () => null;
  host.handlers['plugin:window|is_maximized'] = () => false;
  host.handlers['plugin:dialog|open'] = () => null;
  host.settings.set('onboarded', 'true');
  bridge.label = 'main';
  bridge.menu.clear();
  resetSettingsStoreForTests();
  officeHomeThrows = false;
  document.documentElement.className = '';
  localStorage.clear();
  window.history.replaceState(null, '', '/index.html');
  alerts = [];
  vi.spyOn(window, 'alert').mockImplementation((text) => void alerts.push(String(text)));
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function mount(surfaces: SurfaceComponents = stubs) {
  return render(
    <RenderErrorBoundary>
      <SurfacesProvider value={surfaces}>
        <AppRoot />
      </SurfacesProvider>
    </RenderErrorBoundary>,
    rootOptions,
  );
}

/** The strip as "title" per tab, "*" after the active one. */
function strip(): string[] {
  return [...document.querySelectorAll('.tab')].map(
    (tab) => tab.querySelector('.tab-title')!.textContent! + (tab.classList.contains('is-active') ? '*' : ''),
  );
}

async function mounted() {
  mount();
  await screen.findByRole('tablist');
}

const ctrl = (key: string, more: Partial<KeyboardEventInit> = {}) =>
  act(() => void fireEvent.keyDown(window, { key, ctrlKey: true, ...more }));

const menu = (payload: string) =>
  act(() => {
    for (const handler of bridge.menu) handler(payload);
  });

const settle = () => act(async () => void (await new Promise((r) => setTimeout(r, 10))));

const called = (cmd: string) => host.calls.filter(([c]) => c === cmd).length;

describe('start', () => {
  it('an app window opens its home, without onboarding or ready', async () => {
    bridge.label = 'wyr-tallix';
    host.settings.delete('onboarded');
    await mounted();
    expect(strip()).toEqual(['Tallix*']);
    expect(screen.getByTestId('home-tallix')).toBeTruthy();
    expect(screen.queryByTestId('onboarding')).toBeNull();
    expect(called('ready')).toBe(0);
  });

  it('main shows the onboarding until it is done, and calls ready after reading the settings', async () => {
    host.settings.delete('onboarded');
    mount();
    await screen.findByTestId('onboarding');
    expect(document.querySelector('.app-shell.ob-shell-root .rsz-n')).not.toBeNull();
    expect(screen.queryByRole('tablist')).toBeNull();
    await waitFor(() => expect(called('ready')).toBe(1));
    const readyAt = host.calls.findIndex(([c]) => c === 'ready');
    const lastRead = host.calls.map(([c]) => c).lastIndexOf('plugin:store|get');
    expect(lastRead).toBeLessThan(readyAt);

    fireEvent.click(screen.getByText('done'));
    await screen.findByRole('tablist');
    expect(host.stored('onboarded')).toBe(true);
  });

  it('hides the onboarding even when storing its end fails', async () => {
    host.settings.delete('onboarded');
    mount();
    await screen.findByTestId('onboarding');
    host.handlers['plugin:store|set'] = () => {
      throw 'disk full';
    };
    fireEvent.click(screen.getByText('done'));
    await screen.findByRole('tablist');
  });

  it.each([['dark', 'dark'], ['system', 'light']])('the onboarding look %s sets the theme %s', async (look, theme) => {
    host.settings.delete('onboarded');
    mount();
    await screen.findByTestId('onboarding');
    fireEvent.click(screen.getByText(`${look} look`));
    await waitFor(() => expect(host.stored('theme')).toBe(theme));
    expect(document.documentElement.classList.contains('dark')).toBe(theme === 'dark');
  });

  it('an unreadable store shows no onboarding, keeps the pre-painted class and still calls ready', async () => {
    host.handlers['plugin:store|load'] = () => {
      throw 'store broken';
    };
    document.documentElement.classList.add('dark');
    await mounted();
    expect(screen.queryByTestId('onboarding')).toBeNull();
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    await waitFor(() => expect(called('ready')).toBe(1));
  });

  it.each<[string | undefined, boolean, string]>([
    ['dark', true, 'dark'],
    [undefined, false, 'light'],
    ['', false, 'light'],
  ])('the stored theme %j gives dark=%s and mirrors %s', async (stored, dark, mirror) => {
    if (stored !== undefined) host.settings.set('theme', JSON.stringify(stored));
    document.documentElement.classList.add('dark');
    await mounted();
    expect(document.documentElement.classList.contains('dark')).toBe(dark);
    expect(localStorage.getItem('wyr-theme')).toBe(mirror);
    expect(screen.getByAltText('Pelmora Marlune').getAttribute('src')).toBe(dark ? 'logo-dark.png' : 'logo-light.png');
  });

  it('takes the first surface from the fragment before the label', async () => {
    window.history.replaceState(null, '', '/index.html#HOLLIN');
    await mounted();
    expect(strip()).toEqual(['Hollin*']);
  });
});

describe('keys and menu events', () => {
  it('Ctrl+T in an app window adds Home beside the app home, and finds it again', async () => {
    bridge.label = 'wyr-ravelle';
    await mounted();
    await ctrl('t');
    expect(strip()).toEqual(['Ravelle', 'Home*']);
    await ctrl('Tab');
    await ctrl('T', { shiftKey: true });
    expect(strip()).toEqual(['Ravelle', 'Home*']);
  });

  it('Ctrl+Tab and Ctrl+Shift+Tab cycle with wrap-around', async () => {
    await mounted();
    await menu('open_tallix');
    await menu('open_jotta');
    expect(strip()).toEqual(['Home', 'Tallix', 'Jotta*']);
    await ctrl('Tab');
    expect(strip()).toEqual(['Home*', 'Tallix', 'Jotta']);
    await ctrl('Tab', { shiftKey: true });
    expect(strip()).toEqual(['Home', 'Tallix', 'Jotta*']);
  });

  it('Ctrl+W closes the active tab; closing the last one leaves a fresh Home', async () => {
    await mounted();
    await menu('new_sheet');
    await ctrl('w');
    expect(strip()).toEqual(['Home*']);
    const before = document.querySelector('.tab')!.getAttribute('data-tab-id');
    await ctrl('w');
    expect(strip()).toEqual(['Home*']);
    expect(document.querySelector('.tab')!.getAttribute('data-tab-id')).not.toBe(before);
  });

  it('two Ctrl+W before a redraw close two tabs', async () => {
    await mounted();
    await menu('open_tallix');
    await menu('open_ravelle');
    await act(() => {
      fireEvent.keyDown(window, { key: 'w', ctrlKey: true });
      fireEvent.keyDown(window, { key: 'w', ctrlKey: true });
    });
    expect(strip()).toEqual(['Home*']);
  });

  it('ignores keys without Ctrl or Meta', async () => {
    await mounted();
    await act(() => void fireEvent.keyDown(window, { key: 't' }));
    await act(() => void fireEvent.keyDown(window, { key: 'Tab' }));
    expect(strip()).toEqual(['Home*']);
  });

  it('toggle_theme twice returns to the first theme', async () => {
    await mounted();
    await menu('toggle_theme');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    await waitFor(() => expect(host.stored('theme')).toBe('dark'));
    await menu('toggle_theme');
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    await waitFor(() => expect(host.stored('theme')).toBe('light'));
  });

  it('"open" with the dialog cancelled does nothing; with a file it opens it', async () => {
    host.files.set('/docs/a.wysheet', JSON.stringify({ id: 'da', kind: 'tallix', title: 'Budget', body: {} }));
    await mounted();
    await menu('open');
    await settle();
    expect(strip()).toEqual(['Home*']);
    host.handlers['plugin:dialog|open'] = () => '/docs/a.wysheet';
    await menu('open');
    await waitFor(() => expect(strip()).toEqual(['Home', 'Budget*']));
    expect(alerts).toEqual([]);
  });

  it('a failing open dialog is reported, not thrown', async () => {
    host.handlers['plugin:dialog|open'] = () => {
      throw 'no portal';
    };
    await mounted();
    await menu('open');
    await waitFor(() => expect(alerts).toHaveLength(1));
    expect(alerts[0]).toContain('no portal');
  });
});

describe('documents in tabs', () => {
  it.each<[string, string | null, string[], string[]]>([
    ['a number', '5', [OPEN_FAILED], ['Home*']],
    ['not JSON', 'hello', [OPEN_FAILED], ['Home*']],
    ['a missing file', null, [OPEN_FAILED], ['Home*']],
    ['an object of another kind', '{"id":"x","kind":"folder"}', [], ['Home*']],
    ['a notes-folder file without kind', '{"id":"x","title":"n","body":""}', [], ['Home*']],
  ])('opening %s', async (_name, text, expectedAlerts, expectedStrip) => {
    if (text !== null) host.files.set('/docs/a.wysheet', text);
    await mounted();
    fireEvent.click(screen.getByText('open a'));
    await settle();
    await waitFor(() => expect(alerts).toEqual(expectedAlerts));
    expect(strip()).toEqual(expectedStrip);
  });

  it('a recent opened from an app home reads its file once', async () => {
    bridge.label = 'wyr-tallix';
    const entry = { id: 's1', kind: 'tallix', title: 'Budget', updated: 0, path: '/docs/s.wysheet', cloud: false };
    host.settings.set('recents', JSON.stringify([entry]));
    host.files.set('/docs/s.wysheet', JSON.stringify({ id: 's1', kind: 'tallix', title: 'Budget', body: {} }));
    mount({ ...stubs, AppHome });
    fireEvent.click(await screen.findByText('Budget'));
    await screen.findByTestId('editor-s1');
    expect(strip()).toEqual(['Tallix', 'Budget*']);
    expect(called('read_text_file')).toBe(1);
    expect(alerts).toEqual([]);
  });

  it('a document already open is activated, keeping the object its tab holds', async () => {
    host.files.set('/docs/a.wysheet', JSON.stringify({ id: 'same', kind: 'tallix', title: 'First', body: {} }));
    host.files.set('/docs/b.wydoc', JSON.stringify({ id: 'same', kind: 'tallix', title: 'Second', body: {} }));
    await mounted();
    fireEvent.click(screen.getByText('open a'));
    await waitFor(() => expect(strip()).toEqual(['Home', 'First*']));
    await ctrl('t');
    fireEvent.click(screen.getByText('open b'));
    await waitFor(() => expect(strip()).toEqual(['Home', 'First*']));
  });

  it('a new Lettra document gets its own tab, and the title follows what the editor writes', async () => {
    await mounted();
    await menu('new_doc');
    fireEvent.click(screen.getByText('new lettra'));
    expect(strip()).toEqual(['Home', 'Lettra', 'Untitled document*']);
    const id = document.querySelector('.tab.is-active')!.getAttribute('data-tab-id')!;
    const editor = document.querySelector(`.tab-pane[data-tab-id="${id}"] [data-testid^="editor-"]`)!;
    const docId = editor.getAttribute('data-testid')!.slice('editor-'.length);
    // At once, by the editor's notice: no waiting on a poll.
    act(() => void fireEvent.click(screen.getByText(`Rename ${docId}`)));
    expect(strip()).toEqual(['Home', 'Lettra', `Renamed ${docId}*`]);
  });

  it('Back turns the editor\'s own tab into its home even when another tab is active', async () => {
    host.files.set('/docs/a.wysheet', JSON.stringify({ id: 'sheet1', kind: 'tallix', title: 'Budget', body: {} }));
    await mounted();
    fireEvent.click(screen.getByText('open a'));
    await waitFor(() => expect(strip()).toEqual(['Home', 'Budget*']));
    fireEvent.click(screen.getAllByRole('tab')[0]);
    expect(strip()).toEqual(['Home*', 'Budget']);
    fireEvent.click(screen.getByText('Back sheet1'));
    expect(strip()).toEqual(['Home*', 'Tallix']);
  });

  it('keeps every pane mounted and shows only the active one', async () => {
    await mounted();
    await menu('open_tallix');
    const panes = [...document.querySelectorAll<HTMLElement>('.tab-pane')];
    expect(panes.map((p) => p.style.display)).toEqual(['none', 'flex']);
    expect(screen.getByTestId('office-home')).toBeTruthy();
  });
});

describe('tab strip wiring', () => {
  it('a middle click closes an inactive tab and the active one stays', async () => {
    await mounted();
    await menu('open_tallix');
    await menu('open_ravelle');
    const tabs = screen.getAllByRole('tab');
    fireEvent(tabs[1], new MouseEvent('auxclick', { bubbles: true, button: 1 }));
    expect(strip()).toEqual(['Home', 'Ravelle*']);
  });

  it('the new-tab button activates the existing Home instead of adding one', async () => {
    await mounted();
    await menu('open_tallix');
    fireEvent.click(screen.getByLabelText('New tab'));
    expect(strip()).toEqual(['Home*', 'Tallix']);
  });

  it('the File menu\'s New note opens Jotta\'s home', async () => {
    await mounted();
    fireEvent.click(screen.getByText('File'));
    fireEvent.click(screen.getByText('New note'));
    expect(strip()).toEqual(['Home', 'Jotta*']);
    expect(document.querySelector('.tab.is-active .tab-ico svg')!.getAttribute('aria-label')).toBe('Jotta');
  });
});

describe('render failure', () => {
  it('replaces the page with the report naming the window', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    bridge.label = 'wyr-lettra';
    window.__MARLUNE__ = { ...window.__MARLUNE__, label: 'wyr-lettra' };
    officeHomeThrows = true;
    mount();
    await screen.findByRole('tablist');
    await ctrl('t');
    const report = await screen.findByRole('alert');
    expect(report.textContent).toContain('Window: wyr-lettra');
    expect(report.textContent).toContain('home exploded');
    expect(screen.queryByRole('tablist')).toBeNull();
    expect(errors.mock.calls.filter(([line]) => line === '[Marlune] Render error:')).toHaveLength(1);
    delete window.__MARLUNE__!.label;
  });
});
