// What the toolbar's drop-downs share. The toolbar row scrolls sideways, which
// clips anything positioned inside it, so an open list is placed with fixed
// coordinates taken from its button and follows it while anything scrolls.
import { useEffect, useLayoutEffect, useState, type RefObject } from 'react';

export interface DropPosition {
  top: number;
  left: number;
}

/**
 * Where an open list goes: `gap` below its button, left edges aligned, moved
 * left only as far as needed to keep a list `width` wide inside the window.
 */
export function dropPosition(rect: { left: number; bottom: number }, gap: number, width: number, windowWidth: number): DropPosition {
  return { top: rect.bottom + gap, left: Math.max(0, Math.min(rect.left, windowWidth - width)) };
}

export function useDropPosition(
  open: boolean,
  anchor: RefObject<HTMLElement | null>,
  gap: number,
  width: (windowWidth: number) => number,
): DropPosition | null {
  const [position, setPosition] = useState<DropPosition | null>(null);
  // A closed list forgets its place: the next opening measures again.
  if (!open && position !== null) setPosition(null);
  useLayoutEffect(() => {
    if (!open) return undefined;
    const place = () => {
      const rect = anchor.current?.getBoundingClientRect();
      if (rect) setPosition(dropPosition(rect, gap, width(window.innerWidth), window.innerWidth));
    };
    place();
    window.addEventListener('scroll', place, true);
    window.addEventListener('resize', place);
    return () => {
      window.removeEventListener('scroll', place, true);
      window.removeEventListener('resize', place);
    };
  }, [open, anchor, gap, width]);
  return position;
}

/** While `open`, a mouse press anywhere outside `wrapper` calls `close`; Escape does not. */
export function useOutsidePress(open: boolean, wrapper: RefObject<HTMLElement | null>, close: () => void): void {
  useEffect(() => {
    if (!open) return undefined;
    const onDown = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (target && wrapper.current?.contains(target)) return;
      close();
    };
    document.addEventListener('mousedown', onDown, true);
    return () => document.removeEventListener('mousedown', onDown, true);
  }, [open, wrapper, close]);
}
