// What the presenter's keys and buttons do to the editor's presenter state.

export type PresenterOp = 'next' | 'previous' | 'close' | 'toggleNotes';

export interface PresenterState {
  presenting: number | null;
  notesShown: boolean;
}

/** The state after an operation, on a deck of `count` slides; no wrap-around at either end. */
export function presenterStep(state: PresenterState, op: PresenterOp, count: number): PresenterState {
  const p = state.presenting;
  switch (op) {
    case 'next':
      return p === null ? state : { ...state, presenting: Math.max(0, Math.min(p + 1, count - 1)) };
    case 'previous':
      return p === null ? state : { ...state, presenting: Math.max(p - 1, 0) };
    case 'close':
      return { ...state, presenting: null };
    case 'toggleNotes':
      return { ...state, notesShown: !state.notesShown };
  }
}

/** The operation a key names while the presenter is open, or null for a key it leaves alone. */
export function presenterKey(key: string): PresenterOp | null {
  switch (key) {
    case 'ArrowRight':
    case ' ':
      return 'next';
    case 'ArrowLeft':
      return 'previous';
    case 'Escape':
      return 'close';
    default:
      return null;
  }
}
