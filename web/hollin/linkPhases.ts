// The link dialog's phases as a pure machine: the dialog dispatches what happened,
// the reducer answers the next state. Side effects (the listener, the browser, the
// checks) stay in the component.

export type LinkPhase = 'idle' | 'starting' | 'waiting' | 'verifying' | 'done' | 'error' | 'manual';
export type StepState = 'active' | 'done' | 'pending';

export interface LinkState {
  phase: LinkPhase;
  error: string | null;
  /** A manual check is running. */
  busy: boolean;
  /** Linked, but no secret store took the token: said in one line before closing. */
  thisRunOnly: boolean;
}

export type LinkEvent =
  | { type: 'start' }
  | { type: 'started' }
  | { type: 'startFailed'; message: string | null }
  | { type: 'token' }
  | { type: 'verified'; thisRunOnly: boolean }
  | { type: 'verifyFailed'; message: string | null }
  | { type: 'showManual' }
  | { type: 'tryAutoAgain' }
  | { type: 'manualCheck' }
  | { type: 'manualVerified'; thisRunOnly: boolean }
  | { type: 'manualFailed'; text: string };

export const initialLinkState: LinkState = { phase: 'idle', error: null, busy: false, thisRunOnly: false };

export const START_FAILED = "Couldn't start the sign-in flow.";
export const VERIFY_FAILED = "Couldn't verify the connection.";
export const THIS_RUN_ONLY =
  'Your system keyring isn’t available, so this sign-in is kept only until Marlune closes.';

export const STEP_LABELS = [
  'Browser opens to Marlune',
  'Sign in (or you’re already signed in)',
  'We verify the connection',
  'You’re signed in',
] as const;

const STEPS: Record<Exclude<LinkPhase, 'manual'>, StepState[]> = {
  idle: ['done', 'done', 'pending', 'pending'],
  starting: ['active', 'pending', 'pending', 'pending'],
  waiting: ['done', 'active', 'pending', 'pending'],
  verifying: ['done', 'done', 'active', 'pending'],
  done: ['done', 'done', 'done', 'done'],
  error: ['done', 'done', 'pending', 'pending'],
};

export const stepStates = (phase: Exclude<LinkPhase, 'manual'>): StepState[] => STEPS[phase];

/** A script error's own non-empty message, else null (native failures are plain texts). */
export function scriptMessage(failure: unknown): string | null {
  return failure instanceof Error && failure.message ? failure.message : null;
}

/** A failure as the manual view shows it: its own message, else the failure itself as text. */
export function failureText(failure: unknown): string {
  return scriptMessage(failure) ?? String(failure);
}

export function linkReducer(state: LinkState, event: LinkEvent): LinkState {
  switch (event.type) {
    case 'start':
      return { ...state, phase: 'starting', error: null };
    case 'started':
      return { ...state, phase: 'waiting' };
    case 'startFailed':
      return { ...state, phase: 'error', error: event.message ?? START_FAILED };
    case 'token':
      return { ...state, phase: 'verifying' };
    case 'verified':
      return { ...state, phase: 'done', thisRunOnly: event.thisRunOnly };
    case 'verifyFailed':
      return { ...state, phase: 'error', error: event.message ?? VERIFY_FAILED };
    case 'showManual':
      return state.phase === 'waiting' || state.phase === 'error' ? { ...state, phase: 'manual' } : state;
    case 'tryAutoAgain':
      return state.phase === 'manual' ? { ...state, phase: 'waiting' } : state;
    case 'manualCheck':
      return { ...state, busy: true, error: null };
    case 'manualVerified':
      // Linked at once; only a token kept for this run alone stops to say so.
      return event.thisRunOnly ? { ...state, busy: false, phase: 'done', thisRunOnly: true } : { ...state, busy: false };
    case 'manualFailed':
      return { ...state, busy: false, error: event.text };
  }
}
