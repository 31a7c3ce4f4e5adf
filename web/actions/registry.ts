// The window-wide operations as plain objects in one registry: the keyboard,
// the `wyr://menu` event, the title bar's menus and the command palette's
// fixed rows all name an action here and run it through `runAction`. Each
// place hands over what it can do; an action that needs something the place
// lacks does not apply there, and `canRun` says so without running anything.
import type { AppSlug } from '../documents/apps';
import { acceleratorText, matchesKey, type KeyBinding, type KeyLike } from './keys';

export type { KeyBinding, KeyLike } from './keys';

export type EditCommand = 'undo' | 'redo' | 'cut' | 'copy' | 'paste' | 'selectAll';

/** What a place that runs actions can do; each acts on the state of its moment. */
export interface Abilities {
  openApp(app: AppSlug): void;
  goHome(): void;
  closeActiveTab(): void;
  cycleTab(step: 1 | -1): void;
  openFromDialog(): void;
  toggleTheme(): void;
  closeWindow(): void;
  toggleFullscreen(): void;
  editCommand(name: EditCommand): void;
  about(): void;
}

/** A place's abilities (only those it has) and the theme its labels follow. */
export type ActionContext = Partial<Abilities> & { readonly theme?: 'light' | 'dark' };

/** An action's row among the command palette's fixed rows. */
export interface PaletteEntry {
  readonly row: string;
  readonly label: string;
  /** Shown beside the label; the palette finds the row by either. */
  readonly hint: string;
  readonly mark?: AppSlug;
  readonly glyph?: string;
}

interface ActionSpec {
  /** Its text in the title bar's menus. */
  readonly label?: string | ((ctx: ActionContext) => string);
  readonly key?: KeyBinding;
  /** Payloads of the `wyr://menu` event that name it. */
  readonly events?: readonly string[];
  readonly palette?: PaletteEntry;
  /** Whether it applies in `ctx` ("can I?"); nothing runs. */
  readonly predicate: (ctx: ActionContext) => boolean;
  readonly perform: (ctx: ActionContext) => void;
}

type Ability = keyof Abilities;

/** An action that applies where `ability` is offered, and calls it with `args`. */
function through<K extends Ability>(ability: K, ...args: Parameters<Abilities[K]>): Pick<ActionSpec, 'predicate' | 'perform'> {
  return {
    predicate: (ctx) => typeof ctx[ability] === 'function',
    perform: (ctx) => (ctx[ability] as (...a: Parameters<Abilities[K]>) => void).call(ctx, ...args),
  };
}

const bound = (key: string, shift: KeyBinding['shift'] = false): KeyBinding => ({ key, shift });

const registry = {
  'open-lettra': {
    label: 'New document',
    key: bound('n'),
    events: ['new_doc', 'open_lettra'],
    palette: { row: 'app-lettra', label: 'Open Lettra', hint: 'Documents', mark: 'lettra' },
    ...through('openApp', 'lettra'),
  },
  'open-ravelle': {
    label: 'New presentation',
    events: ['new_ravelle', 'open_ravelle'],
    palette: { row: 'app-ravelle', label: 'Open Ravelle', hint: 'Presentations', mark: 'ravelle' },
    ...through('openApp', 'ravelle'),
  },
  'open-tallix': {
    label: 'New spreadsheet',
    events: ['new_sheet', 'open_tallix'],
    palette: { row: 'app-tallix', label: 'Open Tallix', hint: 'Spreadsheets', mark: 'tallix' },
    ...through('openApp', 'tallix'),
  },
  'open-jotta': {
    label: 'New note',
    events: ['new_note', 'open_jotta'],
    palette: { row: 'app-jotta', label: 'Open Jotta', hint: 'Quick notes', mark: 'jotta' },
    ...through('openApp', 'jotta'),
  },
  'open-hollin': {
    palette: { row: 'app-hollin', label: 'Open Hollin', hint: 'Your files', mark: 'hollin' },
    ...through('openApp', 'hollin'),
  },
  'open-file': {
    label: 'Open…',
    key: bound('o'),
    events: ['open'],
    palette: { row: 'open-file', label: 'Open file\u2026', hint: 'From this computer', glyph: '\u{1F4C2}' },
    ...through('openFromDialog'),
  },
  'toggle-theme': {
    label: (ctx) => (ctx.theme === 'dark' ? 'Light mode' : 'Dark mode'),
    key: bound('d', true),
    events: ['toggle_theme'],
    palette: { row: 'theme', label: 'Toggle dark mode', hint: 'Appearance', glyph: '\u25D0' },
    ...through('toggleTheme'),
  },
  'toggle-fullscreen': { label: 'Toggle full screen', ...through('toggleFullscreen') },
  'close-window': { label: 'Close window', ...through('closeWindow') },
  undo: { label: 'Undo', key: { key: 'z', shift: false, native: true }, ...through('editCommand', 'undo') },
  redo: { label: 'Redo', key: { key: 'y', shift: false, native: true }, ...through('editCommand', 'redo') },
  cut: { label: 'Cut', ...through('editCommand', 'cut') },
  copy: { label: 'Copy', ...through('editCommand', 'copy') },
  paste: { label: 'Paste', ...through('editCommand', 'paste') },
  'select-all': { label: 'Select all', ...through('editCommand', 'selectAll') },
  about: { label: 'About Marlune', ...through('about') },
  'go-home': { key: bound('t', 'either'), ...through('goHome') },
  'close-tab': { key: bound('w', 'either'), ...through('closeActiveTab') },
  'next-tab': { key: bound('tab'), ...through('cycleTab', 1) },
  'previous-tab': { key: bound('tab', true), ...through('cycleTab', -1) },
} satisfies Record<string, ActionSpec>;

export type ActionId = keyof typeof registry;

export interface Action extends ActionSpec {
  readonly id: ActionId;
}

export const ACTIONS: readonly Action[] = Object.entries(registry).map(([id, fields]) => ({ id: id as ActionId, ...fields }));

const byId = new Map(ACTIONS.map((a) => [a.id, a]));

export function actionById(id: ActionId): Action {
  return byId.get(id)!;
}

export function canRun(id: ActionId, ctx: ActionContext): boolean {
  return actionById(id).predicate(ctx);
}

/** The one dispatcher: runs the action when it applies in `ctx`, and says whether it ran. */
export function runAction(id: ActionId, ctx: ActionContext): boolean {
  const action = actionById(id);
  if (!action.predicate(ctx)) return false;
  action.perform(ctx);
  return true;
}

/** An action's text in the title bar's menus (empty for one that has none). */
export function actionLabel(action: Action, ctx: ActionContext): string {
  const { label } = action;
  return typeof label === 'function' ? label(ctx) : (label ?? '');
}

/** The accelerator a menu shows beside the action, from the key binding itself. */
export function actionAccelerator(action: Action): string | null {
  return action.key ? acceleratorText(action.key) : null;
}

/** The action a key press names, leaving the keys the focused editor answers itself. */
export function keyCommand(event: KeyLike): ActionId | null {
  return ACTIONS.find((a) => a.key && !a.key.native && matchesKey(a.key, event))?.id ?? null;
}

/** The action a `wyr://menu` payload names, or null for anything else. */
export function menuEventCommand(payload: unknown): ActionId | null {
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
  const event = name;
  return ACTIONS.find((a) => a.events?.includes(event))?.id ?? null;
}
