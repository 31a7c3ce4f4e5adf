import { describe, expect, it } from 'vitest';
import { keyCommand, menuEventCommand, type KeyLike } from './commands';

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
