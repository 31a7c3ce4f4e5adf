// The title bar's four menus as data: each item names an action of the
// registry, which gives its label, its accelerator and what it does.
import type { ActionId } from '../actions/registry';

export type NewKind = 'lettra' | 'ravelle' | 'tallix' | 'note';

export type MenuEntry = ActionId | 'separator';

export interface Menu {
  name: 'File' | 'Edit' | 'View' | 'Help';
  items: readonly MenuEntry[];
}

export const titleBarMenus: readonly Menu[] = [
  {
    name: 'File',
    items: ['open-lettra', 'open-ravelle', 'open-tallix', 'open-jotta', 'separator', 'open-file', 'separator', 'close-window'],
  },
  { name: 'Edit', items: ['undo', 'redo', 'separator', 'cut', 'copy', 'paste', 'select-all'] },
  { name: 'View', items: ['toggle-theme', 'toggle-fullscreen'] },
  { name: 'Help', items: ['about'] },
];

export const ABOUT_TEXT = ['Pelmora Marlune', 'Lettra · Ravelle · Tallix · Hollin', '', 'Your work, offline and in the cloud.'].join('\n');
