import { describe, expect, it, vi, type Mock } from 'vitest';
import { ACTIONS, actionAccelerator, canRun, keyCommand, menuEventCommand, runAction, type Abilities, type ActionContext, type ActionId, type KeyLike } from './registry';

const press = (key: string, mods: Partial<KeyLike> = {}): KeyLike => ({ key, ctrlKey: false, metaKey: false, shiftKey: false, ...mods });

describe('keyCommand', () => {
  it.each<[string, KeyLike, string | null]>([
    ['Ctrl+T', press('t', { ctrlKey: true }), 'go-home'],
    ['Ctrl+Shift+T', press('T', { ctrlKey: true, shiftKey: true }), 'go-home'],
    ['Cmd+T', press('t', { metaKey: true }), 'go-home'],
    ['Ctrl+W', press('w', { ctrlKey: true }), 'close-tab'],
    ['Ctrl+Tab', press('Tab', { ctrlKey: true }), 'next-tab'],
    ['Ctrl+Shift+Tab', press('Tab', { ctrlKey: true, shiftKey: true }), 'previous-tab'],
    ['Ctrl+Shift+Tab as WebKitGTK reports it', press('Unidentified', { code: 'Tab', ctrlKey: true, shiftKey: true }), 'previous-tab'],
    ['an unidentified key elsewhere', press('Unidentified', { code: 'KeyQ', ctrlKey: true }), null],
    ['Ctrl+N as the File menu shows it', press('n', { ctrlKey: true }), 'open-lettra'],
    ['Ctrl+O as the File menu shows it', press('o', { ctrlKey: true }), 'open-file'],
    ['Ctrl+Shift+D as the View menu shows it', press('D', { ctrlKey: true, shiftKey: true }), 'toggle-theme'],
    ['Ctrl+D is left to the surfaces', press('d', { ctrlKey: true }), null],
    ['Ctrl+Shift+N is not bound', press('N', { ctrlKey: true, shiftKey: true }), null],
    ['T alone', press('t'), null],
    ['Tab alone', press('Tab'), null],
    ['Shift+W', press('W', { shiftKey: true }), null],
    ['Ctrl+K (the palette\'s own)', press('k', { ctrlKey: true }), null],
  ])('%s', (_name, event, expected) => {
    expect(keyCommand(event)).toBe(expected);
  });
});

describe('menuEventCommand', () => {
  it.each<[unknown, string | null]>([
    ['new_doc', 'open-lettra'], ['open_lettra', 'open-lettra'],
    ['new_sheet', 'open-tallix'], ['open_tallix', 'open-tallix'],
    ['new_ravelle', 'open-ravelle'], ['open_ravelle', 'open-ravelle'],
    ['new_note', 'open-jotta'], ['open_jotta', 'open-jotta'],
    ['open', 'open-file'], ['toggle_theme', 'toggle-theme'],
    ['"open"', 'open-file'], ['"open', null],
    ['open_hollin', null], ['constructor', null], ['toString', null], [42, null], [null, null],
  ])('%j', (payload, expected) => {
    expect(menuEventCommand(payload)).toBe(expected);
  });
});

describe('accelerators', () => {
  /** The press an accelerator text such as "Ctrl+Shift+D" describes. */
  const pressOf = (text: string): KeyLike => {
    const parts = text.split('+');
    return press(parts.at(-1)!, { ctrlKey: parts.includes('Ctrl'), shiftKey: parts.includes('Shift') });
  };

  it.each(ACTIONS.filter((a) => a.key).map((a) => [a.id, actionAccelerator(a)!, a.key!.native === true] as const))(
    '%s shows %s, and that press runs it unless the focused field answers it',
    (id, text, native) => {
      expect(keyCommand(pressOf(text))).toBe(native ? null : id);
    },
  );

  it('only the actions with a binding show one', () => {
    expect(ACTIONS.filter((a) => actionAccelerator(a) !== null).map((a) => [a.id, actionAccelerator(a)])).toEqual([
      ['open-lettra', 'Ctrl+N'],
      ['open-file', 'Ctrl+O'],
      ['toggle-theme', 'Ctrl+Shift+D'],
      ['undo', 'Ctrl+Z'],
      ['redo', 'Ctrl+Y'],
      ['go-home', 'Ctrl+T'],
      ['close-tab', 'Ctrl+W'],
      ['next-tab', 'Ctrl+Tab'],
      ['previous-tab', 'Ctrl+Shift+Tab'],
    ]);
  });
});

describe('canRun and runAction', () => {
  const abilities = (): { [K in keyof Abilities]: Mock<Abilities[K]> } => ({
    openApp: vi.fn(), goHome: vi.fn(), closeActiveTab: vi.fn(), cycleTab: vi.fn(), openFromDialog: vi.fn(),
    toggleTheme: vi.fn(), closeWindow: vi.fn(), toggleFullscreen: vi.fn(), editCommand: vi.fn(), about: vi.fn(),
  });
  // What the command palette offers its rows.
  const palette = (all: ReturnType<typeof abilities>): ActionContext => ({ openApp: all.openApp, openFromDialog: all.openFromDialog, toggleTheme: all.toggleTheme });

  it.each<[ActionId, keyof Abilities, unknown[]]>([
    ['open-tallix', 'openApp', ['tallix']],
    ['open-hollin', 'openApp', ['hollin']],
    ['open-file', 'openFromDialog', []],
    ['toggle-theme', 'toggleTheme', []],
    ['previous-tab', 'cycleTab', [-1]],
    ['select-all', 'editCommand', ['selectAll']],
    ['close-window', 'closeWindow', []],
  ])('%s applies where %s is offered and calls it alone', (id, ability, args) => {
    const all = abilities();
    expect(canRun(id, all)).toBe(true);
    expect(runAction(id, all)).toBe(true);
    for (const [name, fn] of Object.entries(all)) {
      if (name === ability) expect(fn).toHaveBeenCalledWith(...args);
      else expect(fn).not.toHaveBeenCalled();
    }
  });

  it.each<ActionId>(['go-home', 'close-tab', 'next-tab', 'undo', 'about', 'toggle-fullscreen'])(
    '%s does not apply in the palette: asking runs nothing, and running it does nothing',
    (id) => {
      const all = abilities();
      expect(canRun(id, palette(all))).toBe(false);
      expect(runAction(id, palette(all))).toBe(false);
      for (const fn of Object.values(all)) expect(fn).not.toHaveBeenCalled();
    },
  );
});
