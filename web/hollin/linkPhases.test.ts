import { describe, expect, it } from 'vitest';
import {
  START_FAILED,
  VERIFY_FAILED,
  initialLinkState,
  linkReducer,
  stepStates,
  type LinkEvent,
  type LinkPhase,
  type LinkState,
} from './linkPhases';

const at = (phase: LinkPhase, error: string | null = null): LinkState => ({ ...initialLinkState, phase, error });

describe('link dialog phases', () => {
  it.each<[string, LinkState, LinkEvent, Partial<LinkState>]>([
    ['opening starts', at('idle'), { type: 'start' }, { phase: 'starting' }],
    ['a start clears the error', at('error', 'x'), { type: 'start' }, { phase: 'starting', error: null }],
    ['listening', at('starting'), { type: 'started' }, { phase: 'waiting' }],
    ['a native start failure shows the fixed words', at('starting'), { type: 'startFailed', message: null }, { phase: 'error', error: START_FAILED }],
    ['a script failure shows its message', at('starting'), { type: 'startFailed', message: 'boom' }, { phase: 'error', error: 'boom' }],
    ['a token while waiting', at('waiting'), { type: 'token' }, { phase: 'verifying' }],
    ['a token in the manual view', at('manual', 'old'), { type: 'token' }, { phase: 'verifying', error: 'old' }],
    ['checked', at('verifying'), { type: 'verified', thisRunOnly: false }, { phase: 'done', thisRunOnly: false }],
    ['checked, kept for this run', at('verifying'), { type: 'verified', thisRunOnly: true }, { phase: 'done', thisRunOnly: true }],
    ['a refused check shows the fixed words', at('verifying'), { type: 'verifyFailed', message: null }, { phase: 'error', error: VERIFY_FAILED }],
    ['paste manually while waiting', at('waiting'), { type: 'showManual' }, { phase: 'manual' }],
    ['paste instead keeps the error', at('error', 'e'), { type: 'showManual' }, { phase: 'manual', error: 'e' }],
    ['no manual view while verifying', at('verifying'), { type: 'showManual' }, { phase: 'verifying' }],
    ['try auto again keeps the error', at('manual', 'e'), { type: 'tryAutoAgain' }, { phase: 'waiting', error: 'e' }],
    ['a manual check clears the error', at('manual', 'e'), { type: 'manualCheck' }, { phase: 'manual', busy: true, error: null }],
    ['a manual refusal shows its text', { ...at('manual'), busy: true }, { type: 'manualFailed', text: '401 — Invalid token' }, { phase: 'manual', busy: false, error: '401 — Invalid token' }],
    ['a manual success closes at once', { ...at('manual'), busy: true }, { type: 'manualVerified', thisRunOnly: false }, { phase: 'manual', busy: false }],
    ['a manual success kept for this run says so', { ...at('manual'), busy: true }, { type: 'manualVerified', thisRunOnly: true }, { phase: 'done', busy: false, thisRunOnly: true }],
  ])('%s', (_name, before, event, after) => {
    expect(linkReducer(before, event)).toEqual({ ...before, ...after });
  });

  it.each<[Exclude<LinkPhase, 'manual'>, string]>([
    ['idle', 'done done pending pending'],
    ['starting', 'active pending pending pending'],
    ['waiting', 'done active pending pending'],
    ['verifying', 'done done active pending'],
    ['done', 'done done done done'],
    ['error', 'done done pending pending'],
  ])('the steps in phase %s', (phase, states) => {
    expect(stepStates(phase).join(' ')).toBe(states);
  });
});
