// The window-wide operations the App root answers, as plain objects in one
// registry: the keyboard and the `wyr://menu` event both name a command here
// and run it through the one dispatcher below.
import type { AppSlug } from '../launcher/catalogue';

/** What the App root offers the commands; each acts on the state of its moment. */
export interface ShellActions {
  openApp(app: AppSlug): void;
  goHome(): void;
  closeActiveTab(): void;
  cycleTab(step: 1 | -1): void;
  openFromDialog(): void;
  toggleTheme(): void;
}

interface ShellCommand {
  run(actions: ShellActions): void;
}

export const shellCommands = {
  'open-lettra': { run: (a) => a.openApp('lettra') },
  'open-tallix': { run: (a) => a.openApp('tallix') },
  'open-ravelle': { run: (a) => a.openApp('ravelle') },
  'open-jotta': { run: (a) => a.openApp('jotta') },
  'open-file': { run: (a) => a.openFromDialog() },
  'toggle-theme': { run: (a) => a.toggleTheme() },
  'go-home': { run: (a) => a.goHome() },
  'close-tab': { run: (a) => a.closeActiveTab() },
  'next-tab': { run: (a) => a.cycleTab(1) },
  'previous-tab': { run: (a) => a.cycleTab(-1) },
} satisfies Record<string, ShellCommand>;

export type ShellCommandId = keyof typeof shellCommands;

export function runShellCommand(id: ShellCommandId, actions: ShellActions): void {
  shellCommands[id].run(actions);
}

/** Payloads of the `wyr://menu` event and the command each one names. */
const menuEventCommands: Readonly<Record<string, ShellCommandId>> = {
  new_doc: 'open-lettra',
  open_lettra: 'open-lettra',
  new_sheet: 'open-tallix',
  open_tallix: 'open-tallix',
  new_ravelle: 'open-ravelle',
  open_ravelle: 'open-ravelle',
  new_note: 'open-jotta',
  open_jotta: 'open-jotta',
  open: 'open-file',
  toggle_theme: 'toggle-theme',
};

/** The command a menu event names, or null for anything else. */
export function menuEventCommand(payload: unknown): ShellCommandId | null {
  let name = payload;
  // The payload is a JSON text; a sender may hand it over still encoded.
  if (typeof name === 'string' && name.startsWith('"')) {
    try {
      name = JSON.parse(name);
    } catch {
      return null;
    }
  }
  if (typeof name !== 'string') return null;
  return Object.prototype.hasOwnProperty.call(menuEventCommands, name) ? menuEventCommands[name] : null;
}

export interface KeyLike {
  key: string;
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

// WebKitGTK reports Shift+Tab (the X keysym ISO_Left_Tab) with the key
// "Unidentified"; only its physical code still says Tab.
function isTab(event: KeyLike): boolean {
  return event.key === 'Tab' || (event.key === 'Unidentified' && event.code === 'Tab');
}

/** The command a key press names; only presses with Ctrl or Meta are looked at. */
export function keyCommand(event: KeyLike): ShellCommandId | null {
  if (!event.ctrlKey && !event.metaKey) return null;
  if (isTab(event)) return event.shiftKey ? 'previous-tab' : 'next-tab';
  switch (event.key.toLowerCase()) {
    case 't':
      return 'go-home';
    case 'w':
      return 'close-tab';
    // The title bar shows these three beside its items, so they do what it says.
    case 'n':
      return event.shiftKey ? null : 'open-lettra';
    case 'o':
      return event.shiftKey ? null : 'open-file';
    case 'd':
      return event.shiftKey ? 'toggle-theme' : null;
    default:
      return null;
  }
}
