// Keyboard focus around overlays: an overlay takes the focus when it opens and
// gives it back to where it was when it closes, so typing never lands on the body.
import { useLayoutEffect, type RefObject } from 'react';

// Editors load late (their code comes in its own chunk, a long body in runs), so the
// user may have opened an overlay or clicked a field before one mounts. Counting every
// focus move since a tab was asked for tells whether anyone was given the keys meanwhile.
let focusMoves = 0;
let movesWhenAsked = 0;
if (typeof document !== 'undefined') document.addEventListener('focusin', () => (focusMoves += 1), true);

/** The shell calls this whenever a tab is opened or chosen. */
export function noteTabAsked(): void {
  movesWhenAsked = focusMoves;
}

/**
 * Whether an editor mounting in `own` may take the focus now: never while an
 * overlay or dialog is open, and never from something else that was given the
 * focus since its tab was asked for (a field clicked meanwhile keeps it).
 */
export function mayTakeMountFocus(own: Element | null): boolean {
  if (!own?.isConnected || document.querySelector('[aria-modal="true"]')) return false;
  const active = document.activeElement;
  if (!active || active === document.body || own.contains(active)) return true;
  return focusMoves === movesWhenAsked;
}

export interface FocusReturn {
  /** Puts the focus back on what had it, with the same text selection, if it is still there. */
  restore(): void;
}

/** Remembers what has the focus now, and the page's selection with it. */
export function rememberFocus(): FocusReturn {
  const element = document.activeElement instanceof HTMLElement && document.activeElement !== document.body ? document.activeElement : null;
  const selection = document.getSelection();
  const ranges = selection ? Array.from({ length: selection.rangeCount }, (_, i) => selection.getRangeAt(i).cloneRange()) : [];
  return {
    restore() {
      if (!element?.isConnected) return;
      element.focus({ preventScroll: true });
      // A rich-text editor reads its caret from the page's selection: put that back too.
      if (element.isContentEditable && ranges.length && selection) {
        selection.removeAllRanges();
        for (const range of ranges) selection.addRange(range);
      }
    },
  };
}

/** While mounted, the element holds the focus (its first control); on unmount the focus goes back. */
export function useDialogFocus(ref: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const back = rememberFocus();
    const dialog = ref.current;
    const first = dialog?.querySelector<HTMLElement>('button, [href], input, select, textarea, [tabindex]:not([tabindex="-1"])');
    (first ?? dialog)?.focus({ preventScroll: true });
    return () => back.restore();
  }, [ref]);
}
