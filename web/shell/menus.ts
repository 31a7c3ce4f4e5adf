// The title bar's four menus as data. Each item's action receives what the bar
// can do: its own properties and the window services.
import type { EditCommand } from './editCommands';
import type { Theme } from './theme';

export type NewKind = 'lettra' | 'ravelle' | 'tallix' | 'note';

export interface MenuContext {
  theme: Theme;
  onNew(kind: NewKind): void;
  onOpen(): void;
  onToggleTheme(): void;
  closeWindow(): void;
  toggleFullscreen(): void;
  editCommand(name: EditCommand): void;
  about(): void;
}

export interface MenuItem {
  label: (ctx: MenuContext) => string;
  accel?: string;
  run: (ctx: MenuContext) => void;
}

export type MenuEntry = MenuItem | 'separator';

export interface Menu {
  name: 'File' | 'Edit' | 'View' | 'Help';
  items: readonly MenuEntry[];
}

const fixed = (text: string) => () => text;

export const titleBarMenus: readonly Menu[] = [
  {
    name: 'File',
    items: [
      { label: fixed('New document'), accel: 'Ctrl+N', run: (c) => c.onNew('lettra') },
      { label: fixed('New presentation'), run: (c) => c.onNew('ravelle') },
      { label: fixed('New spreadsheet'), run: (c) => c.onNew('tallix') },
      { label: fixed('New note'), run: (c) => c.onNew('note') },
      'separator',
      { label: fixed('Open…'), accel: 'Ctrl+O', run: (c) => c.onOpen() },
      'separator',
      { label: fixed('Close window'), run: (c) => c.closeWindow() },
    ],
  },
  {
    name: 'Edit',
    items: [
      { label: fixed('Undo'), accel: 'Ctrl+Z', run: (c) => c.editCommand('undo') },
      { label: fixed('Redo'), accel: 'Ctrl+Y', run: (c) => c.editCommand('redo') },
      'separator',
      { label: fixed('Cut'), run: (c) => c.editCommand('cut') },
      { label: fixed('Copy'), run: (c) => c.editCommand('copy') },
      { label: fixed('Paste'), run: (c) => c.editCommand('paste') },
      { label: fixed('Select all'), run: (c) => c.editCommand('selectAll') },
    ],
  },
  {
    name: 'View',
    items: [
      { label: (c) => (c.theme === 'dark' ? 'Light mode' : 'Dark mode'), accel: 'Ctrl+Shift+D', run: (c) => c.onToggleTheme() },
      { label: fixed('Toggle full screen'), run: (c) => c.toggleFullscreen() },
    ],
  },
  {
    name: 'Help',
    items: [{ label: fixed('About Marlune'), run: (c) => c.about() }],
  },
];

export const ABOUT_TEXT = ['Pelmora Marlune', 'Lettra · Ravelle · Tallix · Hollin', '', 'Your work, offline and in the cloud.'].join('\n');
