import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { deployment } from '../documents/deployment';
import { openExternal, startLinkCallback } from '../host/native';
import { listen } from '../host/bridge';
import { linkAccount, type Account } from './account';
import { useLatest } from '../editor-kit/useLatest';
import {
  STEP_LABELS,
  THIS_RUN_ONLY,
  failureText,
  initialLinkState,
  linkReducer,
  scriptMessage,
  stepStates,
  type StepState,
} from './linkPhases';
import './LinkDialog.css';

export interface LinkDialogProps {
  onLinked: (account: Account) => void;
  onCancel: () => void;
}

const LINK_EVENT = 'wyr://link-received';
const DONE_DELAY_MS = 500;

function LinkStep({ n, label, state }: { n: number; label: string; state: StepState }) {
  return (
    <div className={`la-step la-step-${state}`}>
      <span className="la-num">{state === 'done' ? '✓' : n}</span>
      <span>{label}</span>
    </div>
  );
}

/** Links this desktop to the user's web account: through the browser, or a pasted code. */
export function LinkDialog({ onLinked, onCancel }: LinkDialogProps) {
  const [state, dispatch] = useReducer(linkReducer, initialLinkState);
  const [code, setCode] = useState('');
  const [linked, setLinked] = useState<Account | null>(null);
  const stop = useRef<(() => void) | null>(null);
  const starts = useRef(0);
  const linkedRef = useLatest(onLinked);

  const finish = useCallback((account: Account, delayMs: number) => {
    if (account.tokenForThisRunOnly) {
      setLinked(account); // said in one line; the user closes with OK
      return;
    }
    if (delayMs > 0) setTimeout(() => linkedRef.current(account), delayMs);
    else linkedRef.current(account);
  }, [linkedRef]);

  const onToken = useCallback(
    (payload: unknown) => {
      const token = typeof payload === 'string' ? payload : '';
      if (!token) return;
      dispatch({ type: 'token' });
      linkAccount(token).then(
        (account) => {
          dispatch({ type: 'verified', thisRunOnly: account.tokenForThisRunOnly === true });
          finish(account, DONE_DELAY_MS);
        },
        (failure) => dispatch({ type: 'verifyFailed', message: scriptMessage(failure) }),
      );
    },
    [finish],
  );

  const start = useCallback(async () => {
    const mine = ++starts.current;
    dispatch({ type: 'start' });
    stop.current?.();
    stop.current = null;
    let port: number;
    let stopListening: () => void;
    try {
      port = await startLinkCallback();
      stopListening = await listen(LINK_EVENT, onToken);
    } catch (failure) {
      if (mine === starts.current) dispatch({ type: 'startFailed', message: scriptMessage(failure) });
      return;
    }
    if (mine !== starts.current) {
      stopListening(); // a later start took over: one listener only
      return;
    }
    stop.current = stopListening;
    void openExternal(
      `${deployment.webOfficeUrl}/desktop-link?callback=${encodeURIComponent(`http://127.0.0.1:${port}`)}`,
    );
    dispatch({ type: 'started' });
  }, [onToken]);

  useEffect(() => {
    void start();
    return () => {
      // eslint-disable-next-line react-hooks/exhaustive-deps -- a count of starts, not a node: its latest value is the one to move past
      starts.current++;
      stop.current?.();
      stop.current = null;
    };
  }, [start]);

  const verifyManually = async () => {
    dispatch({ type: 'manualCheck' });
    try {
      const account = await linkAccount(code.trim());
      dispatch({ type: 'manualVerified', thisRunOnly: account.tokenForThisRunOnly === true });
      finish(account, 0);
    } catch (failure) {
      dispatch({ type: 'manualFailed', text: failureText(failure) });
    }
  };

  const { phase, error, busy } = state;
  return (
    <div
      className="modal-bg"
      onClick={(e) => {
        if (e.target === e.currentTarget) onCancel();
      }}
    >
      <div className="modal la-card" role="dialog" aria-modal="true" aria-label="Sign in to Marlune">
        <h3>Sign in to Marlune</h3>
        {phase === 'manual' ? (
          <>
            <p className="s">
              If the auto sign-in didn’t work (some networks block local callbacks), paste the connection code from
              the web page below.
            </p>
            <label className="la-label" htmlFor="la-code">
              Connection code
            </label>
            <textarea
              id="la-code"
              className="la-input"
              placeholder="Paste your code here"
              value={code}
              autoFocus
              spellCheck={false}
              onChange={(e) => setCode(e.target.value)}
            />
            {error && <div className="la-err">{error}</div>}
            <div className="modal-actions">
              <button type="button" className="btn ghost" onClick={() => dispatch({ type: 'tryAutoAgain' })}>
                Try auto again
              </button>
              <button type="button" className="btn" disabled={busy || !code.trim()} onClick={verifyManually}>
                {busy ? 'Verifying…' : 'Verify & sign in'}
              </button>
            </div>
          </>
        ) : (
          <>
            <p className="s">
              We’ll open your browser, you sign in once, and we’ll do the rest. Nothing is “signed in” until Hollinet
              confirms it’s really you.
            </p>
            <div className="la-flow">
              {stepStates(phase).map((s, i) => (
                <LinkStep key={STEP_LABELS[i]} n={i + 1} label={STEP_LABELS[i]} state={s} />
              ))}
            </div>
            {phase === 'waiting' && (
              <p className="la-hint">
                Waiting for the browser… If nothing happened,{' '}
                <button
                  type="button"
                  className="link-btn"
                  onClick={() => void openExternal(`${deployment.webOfficeUrl}/desktop-link`)}
                >
                  open the page
                </button>{' '}
                or{' '}
                <button type="button" className="link-btn" onClick={() => dispatch({ type: 'showManual' })}>
                  paste the code manually
                </button>
                .
              </p>
            )}
            {phase === 'done' && state.thisRunOnly && <p className="la-hint la-note">{THIS_RUN_ONLY}</p>}
            {error && <div className="la-err">{error}</div>}
            <div className="modal-actions">
              {phase === 'done' && linked ? (
                <button type="button" className="btn" onClick={() => onLinked(linked)}>
                  OK
                </button>
              ) : (
                <button type="button" className="btn ghost" onClick={onCancel}>
                  Cancel
                </button>
              )}
              {phase === 'error' && (
                <>
                  <button type="button" className="btn ghost" onClick={() => dispatch({ type: 'showManual' })}>
                    Paste code instead
                  </button>
                  <button type="button" className="btn" onClick={() => void start()}>
                    Try again
                  </button>
                </>
              )}
            </div>
          </>
        )}
      </div>
    </div>
  );
}
