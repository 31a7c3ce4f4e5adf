import type { MouseEvent } from 'react';
import { currentWindow, type ResizeDirection } from '../host/window-api';

// Frameless windows get their resize handles from the page: thin strips along
// the edges and squares at the corners, above the title bar.
const handles: ReadonlyArray<[string, ResizeDirection]> = [
  ['rsz-n', 'North'],
  ['rsz-s', 'South'],
  ['rsz-e', 'East'],
  ['rsz-w', 'West'],
  ['rsz-ne', 'NorthEast'],
  ['rsz-nw', 'NorthWest'],
  ['rsz-se', 'SouthEast'],
  ['rsz-sw', 'SouthWest'],
];

function startResize(event: MouseEvent, direction: ResizeDirection) {
  if (event.button !== 0) return;
  event.preventDefault();
  try {
    void currentWindow.startResizeDragging(direction).catch(() => undefined);
  } catch {
    // Outside the host there is no window to resize.
  }
}

export function ResizeEdges() {
  return (
    <>
      {handles.map(([name, direction]) => (
        <div key={name} className={`rsz ${name}`} data-direction={direction} aria-hidden="true" onMouseDown={(e) => startResize(e, direction)} />
      ))}
    </>
  );
}
