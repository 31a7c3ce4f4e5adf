import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const win = vi.hoisted(() => ({ maximized: false, fullscreen: false, fail: false, calls: [] as string[] }));
vi.mock('../host/window-api', () => {
  const call = (name: string, answer: () => unknown = () => null) => async (arg?: unknown) => {
    win.calls.push(arg === undefined ? name : `${name}:${String(arg)}`);
    if (win.fail) throw 'no window';
    return answer();
  };
  return {
    currentWindow: {
      minimize: call('minimize'),
      toggleMaximize: call('toggleMaximize', () => {
        win.maximized = !win.maximized;
        return null;
      }),
      internalToggleMaximize: call('internalToggleMaximize'),
      close: call('close'),
      isMaximized: call('isMaximized', () => win.maximized),
      isFullscreen: call('isFullscreen', () => win.fullscreen),
      setFullscreen: call('setFullscreen', () => null),
      startDragging: call('startDragging'),
      startResizeDragging: call('startResizeDragging'),
    },
  };
});

import { handleEditCommands, type EditCommand } from '../actions/editCommands';
import { ResizeEdges } from './ResizeEdges';
import { TitleBar, type TitleBarProps } from './TitleBar';

const flush = () => act(async () => void (await new Promise((r) => setTimeout(r, 0))));

function mount(props: Partial<TitleBarProps> = {}) {
  const handlers = { onNew: vi.fn(), onOpen: vi.fn(), onToggleTheme: vi.fn() };
  const view = render(
    <>
      <TitleBar theme="light" {...handlers} {...props} />
      <main data-testid="content">content</main>
    </>,
  );
  return { ...view, ...handlers };
}

const middleButton = () => document.querySelectorAll<HTMLButtonElement>('.tb-wbtn')[1];
const openMenuName = () => document.querySelector('.tb-mbtn.is-open')?.textContent ?? null;

beforeEach(() => {
  Object.assign(win, { maximized: false, fullscreen: false, fail: false, calls: [] });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('window buttons', () => {
  it('maximise makes the middle button read "Restore" after the resize', async () => {
    mount();
    await flush();
    expect(middleButton().title).toBe('Maximize');
    fireEvent.click(middleButton());
    await flush();
    await act(() => void window.dispatchEvent(new Event('resize')));
    await flush();
    expect(middleButton().title).toBe('Restore');
    expect(middleButton().querySelector('[data-icon="restore"]')).not.toBeNull();
  });

  it('follows a maximise made elsewhere through the resize event', async () => {
    mount();
    await flush();
    win.maximized = true;
    await act(() => void window.dispatchEvent(new Event('resize')));
    await flush();
    expect(middleButton().title).toBe('Restore');
  });

  it('keeps its state and draws on when every window call fails', async () => {
    win.fail = true;
    mount();
    await flush();
    for (const button of document.querySelectorAll<HTMLButtonElement>('.tb-wbtn')) fireEvent.click(button);
    await flush();
    expect(middleButton().title).toBe('Maximize');
    expect(win.calls).toEqual(['isMaximized', 'minimize', 'toggleMaximize', 'close']);
  });
});

describe('drag region', () => {
  const fill = () => document.querySelector('.tb-fill')!;
  it.each<[string, () => Element, MouseEventInit, string[]]>([
    ['a press and move on the filler moves the window', fill, { button: 0, detail: 1 }, ['startDragging']],
    ['a press and move on the bar itself moves the window', () => document.querySelector('.titlebar')!, { button: 0, detail: 1 }, ['startDragging']],
    ['a double press on the filler toggles maximise', fill, { button: 0, detail: 2 }, ['internalToggleMaximize']],
    ['a right press on the filler does nothing', fill, { button: 2, detail: 1 }, []],
    ['a press on a menu button does not move', () => screen.getByText('File'), { button: 0, detail: 1 }, []],
    ['a press on the logo does not move', () => document.querySelector('.tb-logo img')!, { button: 0, detail: 1 }, []],
    ['a press on a window button does not move', () => middleButton(), { button: 0, detail: 1 }, []],
  ])('%s', async (_name, target, init, calls) => {
    mount();
    await flush();
    win.calls = [];
    fireEvent.mouseDown(target(), init);
    fireEvent.mouseMove(target(), { buttons: 1 });
    fireEvent.mouseMove(target(), { buttons: 1 });
    await flush();
    expect(win.calls).toEqual(calls);
  });

  it('a move that already left the bar still moves the window', async () => {
    mount();
    await flush();
    win.calls = [];
    fireEvent.mouseDown(fill(), { button: 0, detail: 1 });
    fireEvent.mouseMove(screen.getByTestId('content'), { buttons: 1 });
    await flush();
    expect(win.calls).toEqual(['startDragging']);
  });

  it('a press released without moving does not move the window', async () => {
    mount();
    await flush();
    win.calls = [];
    fireEvent.mouseDown(fill(), { button: 0, detail: 1 });
    fireEvent.mouseUp(fill(), { button: 0 });
    fireEvent.mouseMove(fill(), { buttons: 0 });
    await flush();
    expect(win.calls).toEqual([]);
  });
});

describe('menus', () => {
  it('opens on click, closes on a second click, and switches on hover while open', () => {
    mount();
    fireEvent.click(screen.getByText('File'));
    expect(openMenuName()).toBe('File');
    fireEvent.mouseEnter(screen.getByText('Edit'));
    expect(openMenuName()).toBe('Edit');
    fireEvent.click(screen.getByText('Edit'));
    expect(openMenuName()).toBeNull();
    fireEvent.mouseEnter(screen.getByText('View'));
    expect(openMenuName()).toBeNull();
  });

  it.each<[string, () => void]>([
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
    ['a press in the page content', () => fireEvent.mouseDown(screen.getByTestId('content'))],
  ])('closes on %s', (_name, act) => {
    mount();
    fireEvent.click(screen.getByText('Help'));
    expect(openMenuName()).toBe('Help');
    act();
    expect(openMenuName()).toBeNull();
  });

  it('lists the File items in order with their accelerators', () => {
    mount();
    fireEvent.click(screen.getByText('File'));
    const drop = screen.getByRole('menu');
    const rows = [...drop.children].map((el) => (el.classList.contains('tb-sep2') ? '—' : el.textContent));
    expect(rows).toEqual(['New documentCtrl+N', 'New presentation', 'New spreadsheet', 'New note', '—', 'Open…Ctrl+O', '—', 'Close window']);
  });

  it.each<[string, string, string, unknown[]]>([
    ['File', 'New document', 'onNew', ['lettra']],
    ['File', 'New presentation', 'onNew', ['ravelle']],
    ['File', 'New spreadsheet', 'onNew', ['tallix']],
    ['File', 'New note', 'onNew', ['note']],
    ['File', 'Open…', 'onOpen', []],
    ['View', 'Dark mode', 'onToggleTheme', []],
  ])('%s › %s calls %s', (menuName, item, handler, args) => {
    const view = mount();
    fireEvent.click(screen.getByText(menuName));
    fireEvent.click(screen.getByText(item));
    expect(view[handler as 'onNew']).toHaveBeenCalledWith(...args);
    expect(openMenuName()).toBeNull();
  });

  it('names the other theme in the View menu', () => {
    mount({ theme: 'dark' });
    fireEvent.click(screen.getByText('View'));
    expect(screen.getByText('Light mode')).toBeTruthy();
    expect(screen.queryByText('Dark mode')).toBeNull();
    expect(screen.getByAltText('Pelmora Marlune').getAttribute('src')).toBe('logo-dark.png');
  });

  it('toggles full screen from the window\'s own state, twice back to the start', async () => {
    mount();
    for (let i = 0; i < 2; i++) {
      fireEvent.click(screen.getByText('View'));
      fireEvent.click(screen.getByText('Toggle full screen'));
      await flush();
      win.fullscreen = !win.fullscreen;
    }
    expect(win.calls.filter((c) => c.startsWith('setFullscreen'))).toEqual(['setFullscreen:true', 'setFullscreen:false']);
  });

  it('runs Edit commands on the focused field and Close window on the window', async () => {
    const exec = vi.fn(() => true);
    document.execCommand = exec;
    mount();
    const field = document.body.appendChild(document.createElement('input'));
    act(() => field.focus());
    fireEvent.click(screen.getByText('Edit'));
    fireEvent.click(screen.getByText('Select all'));
    expect(exec).toHaveBeenCalledWith('selectAll');
    field.remove();
    fireEvent.click(screen.getByText('File'));
    fireEvent.click(screen.getByText('Close window'));
    await flush();
    expect(win.calls).toContain('close');
  });

  // What has the focus when an Edit item is chosen, and whether the page's editing command runs.
  const focusables: [string, () => HTMLElement, boolean][] = [
    ['a text field', () => document.createElement('input'), true],
    ['a search field', () => Object.assign(document.createElement('input'), { type: 'search' }), true],
    ['a multi-line field', () => document.createElement('textarea'), true],
    ['an editable region', () => Object.assign(document.createElement('div'), { contentEditable: 'true', tabIndex: 0 }), true],
    ['a sheet grid', () => Object.assign(document.createElement('div'), { tabIndex: 0, className: 'dg-grid' }), false],
    ['a button', () => document.createElement('button'), false],
    ['a check box', () => Object.assign(document.createElement('input'), { type: 'checkbox' }), false],
  ];
  it.each(focusables.flatMap(([what, make, runs]) => (['Undo', 'Redo', 'Cut', 'Copy', 'Paste', 'Select all'] as const).map((item) => [item, what, runs, make] as const)))(
    'Edit › %s with %s focused runs the editing command: %s',
    (item, _what, runs, make) => {
      const exec = vi.fn(() => true);
      document.execCommand = exec;
      mount();
      const element = document.body.appendChild(make());
      // jsdom knows no editable regions of its own.
      if (element.contentEditable === 'true') Object.defineProperty(element, 'isContentEditable', { value: true });
      act(() => element.focus());
      expect(document.activeElement).toBe(element);
      fireEvent.click(screen.getByText('Edit'));
      fireEvent.click(screen.getByText(item));
      const name = item === 'Select all' ? 'selectAll' : item.toLowerCase();
      expect(exec.mock.calls).toEqual(runs ? [[name]] : []);
      element.remove();
    },
  );

  it('Edit items do nothing while nothing has the focus', () => {
    const exec = vi.fn(() => true);
    document.execCommand = exec;
    mount();
    for (const item of ['Undo', 'Redo', 'Cut', 'Copy', 'Paste', 'Select all']) {
      fireEvent.click(screen.getByText('Edit'));
      fireEvent.click(screen.getByText(item));
    }
    expect(exec).not.toHaveBeenCalled();
  });

  // The engine's undo takes back the last typing on the page, wherever it was; it
  // asks the changed field first through its beforeinput event.
  it('Edit › Undo in one field never takes back the typing of another', () => {
    const title = document.body.appendChild(Object.assign(document.createElement('input'), { value: 'Budget' }));
    const cell = document.body.appendChild(document.createElement('input'));
    const history = [{ field: title, before: '' }];
    document.execCommand = vi.fn((name: string) => {
      const step = name === 'undo' ? history.at(-1) : undefined;
      if (!step) return false;
      const asked = new InputEvent('beforeinput', { inputType: 'historyUndo', bubbles: true, cancelable: true });
      if (step.field.dispatchEvent(asked)) {
        step.field.value = step.before;
        history.pop();
      }
      return true;
    });
    mount();
    act(() => cell.focus());
    fireEvent.click(screen.getByText('Edit'));
    fireEvent.click(screen.getByText('Undo'));
    expect(title.value).toBe('Budget');
    act(() => title.focus());
    fireEvent.click(screen.getByText('Edit'));
    fireEvent.click(screen.getByText('Undo'));
    expect(title.value).toBe('');
    title.remove();
    cell.remove();
  });

  it('the menus work from the keyboard, and a command chosen there acts where the focus was', () => {
    mount();
    const field = document.createElement('div');
    field.tabIndex = 0;
    document.body.appendChild(field);
    const taken: EditCommand[] = [];
    const stop = handleEditCommands(field, (name) => taken.push(name) > 0);
    act(() => field.focus());

    const edit = screen.getByText('Edit');
    act(() => edit.focus());
    fireEvent.keyDown(edit, { key: 'ArrowDown' });
    expect(document.activeElement?.textContent).toBe('UndoCtrl+Z');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
    expect(document.activeElement?.textContent).toBe('Select all');
    fireEvent.keyDown(document.activeElement!, { key: 'Home' });
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(document.activeElement?.textContent).toBe('RedoCtrl+Y');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowRight' });
    expect(document.activeElement?.textContent).toBe('Dark modeCtrl+Shift+D');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowLeft' });
    fireEvent.keyDown(document.activeElement!, { key: 'End' });
    expect(document.activeElement?.textContent).toBe('Select all');
    // A focused button is pressed by Enter as a click.
    fireEvent.click(document.activeElement!);
    expect(taken).toEqual(['selectAll']);
    expect(document.activeElement).toBe(field);
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.keyDown(edit, { key: 'Enter' });
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(edit);
    stop();
    field.remove();
  });

  it('shows the About text', () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    mount();
    fireEvent.click(screen.getByText('Help'));
    fireEvent.click(screen.getByText('About Marlune'));
    expect(alert).toHaveBeenCalledWith('Pelmora Marlune\nLettra · Ravelle · Tallix · Hollin\n\nYour work, offline and in the cloud.');
  });
});

describe('ResizeEdges', () => {
  it.each([
    ['rsz-n', 'North'], ['rsz-s', 'South'], ['rsz-e', 'East'], ['rsz-w', 'West'],
    ['rsz-ne', 'NorthEast'], ['rsz-nw', 'NorthWest'], ['rsz-se', 'SouthEast'], ['rsz-sw', 'SouthWest'],
  ])('a left press on %s resizes towards %s', async (name, direction) => {
    render(<ResizeEdges />);
    fireEvent.mouseDown(document.querySelector(`.rsz.${name}`)!, { button: 0 });
    await flush();
    expect(win.calls).toEqual([`startResizeDragging:${direction}`]);
  });

  it('ignores other buttons', async () => {
    render(<ResizeEdges />);
    fireEvent.mouseDown(document.querySelector('.rsz-n')!, { button: 2 });
    fireEvent.mouseDown(document.querySelector('.rsz-n')!, { button: 1 });
    await flush();
    expect(win.calls).toEqual([]);
  });
});
