// The window services a page may call on its own window (see the permission grant).
import { invoke } from './bridge';

export type ResizeDirection =
  | 'North' | 'South' | 'East' | 'West' | 'NorthEast' | 'NorthWest' | 'SouthEast' | 'SouthWest';

export const currentWindow = {
  minimize: () => invoke<null>('plugin:window|minimize'),
  toggleMaximize: () => invoke<null>('plugin:window|toggle_maximize'),
  internalToggleMaximize: () => invoke<null>('plugin:window|internal_toggle_maximize'),
  close: () => invoke<null>('plugin:window|close'),
  isMaximized: () => invoke<boolean>('plugin:window|is_maximized'),
  isFullscreen: () => invoke<boolean>('plugin:window|is_fullscreen'),
  setFullscreen: (value: boolean) => invoke<null>('plugin:window|set_fullscreen', { value }),
  startDragging: () => invoke<null>('plugin:window|start_dragging'),
  startResizeDragging: (value: ResizeDirection) => invoke<null>('plugin:window|start_resize_dragging', { value }),
};
