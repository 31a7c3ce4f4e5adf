// Keyboard focus around overlays: an overlay takes the focus when it opens and
// gives it back to where it was when it closes, so typing never lands on the body.
import { useLayoutEffect, type RefObject } from 'react';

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
