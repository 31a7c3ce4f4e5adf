import { useState } from 'react';
import { deployment } from '../documents/deployment';
import { openExternal } from '../host/native';
import { AppMark } from '../catalogue/AppMark';
import { AppCatalogue } from '../catalogue/catalogue';
import { ArrowIcon } from '../editor-kit/icons';
import { LAST_STEP, LOOKS, PRIMARY_LABELS, WELCOME_APPS, hostOf, nextStep, prevStep } from './onboardingSteps';
import type { Look } from './types';
import './Onboarding.css';

export interface OnboardingProps {
  onTheme: (look: Look) => void;
  onDone: () => void;
}

function Welcome() {
  return (
    <>
      <div className="ob-marks">
        {WELCOME_APPS.map((app) => (
          <span key={app} className="ob-mark">
            <AppMark app={app} size={56} />
          </span>
        ))}
      </div>
      <h1 className="ob-title">Welcome to Marlune.</h1>
      <p className="ob-sub">
        A quiet, fast suite — Lettra, Ravelle, Tallix and Hollin — that works offline and syncs when you want it to.
      </p>
      <div className="ob-meta">
        {WELCOME_APPS.map((app) => (
          <span key={app} className="ob-pill">
            <AppMark app={app} size={16} /> {AppCatalogue[app].name}
          </span>
        ))}
      </div>
    </>
  );
}

function PickLook({ look, onPick }: { look: Look; onPick: (look: Look) => void }) {
  return (
    <>
      <h1 className="ob-title">Pick your look.</h1>
      <p className="ob-sub">You can change this any time from View · Toggle theme, or by pressing Ctrl + Shift + D.</p>
      <div className="ob-themes" role="radiogroup" aria-label="Theme">
        {LOOKS.map((l) => (
          <button
            type="button"
            key={l.value}
            role="radio"
            aria-checked={look === l.value}
            className={look === l.value ? 'ob-theme is-active' : 'ob-theme'}
            onClick={() => onPick(l.value)}
          >
            <span className={`ob-thumb ob-thumb-${l.value}`} aria-hidden="true">
              <span className="ob-thumb-bar" />
              <span className="ob-thumb-line" />
              <span className="ob-thumb-line short" />
            </span>
            <span className="ob-theme-name">{l.name}</span>
            <span className="ob-theme-sub">{l.sub}</span>
          </button>
        ))}
      </div>
    </>
  );
}

function SignIn({ onSignIn, onSkip }: { onSignIn: () => void; onSkip: () => void }) {
  return (
    <>
      <h1 className="ob-title">Sign in to sync.</h1>
      <p className="ob-sub">
        Marlune works fully offline. Sign in to back files up to Hollinet, share them across devices, and unlock the
        template store. Skip and you can do this any time.
      </p>
      <div className="ob-actions">
        <button type="button" className="ob-primary" onClick={onSignIn}>
          Sign in on the web <ArrowIcon />
        </button>
        <button type="button" className="ob-secondary" onClick={onSkip}>
          Use offline for now
        </button>
      </div>
      <p className="ob-fineprint">
        {`Your account lives on ${hostOf(deployment.webOfficeUrl)}. Manage devices, sharing and security there.`}
      </p>
    </>
  );
}

function Done() {
  return (
    <>
      <h1 className="ob-title">You're all set.</h1>
      <p className="ob-sub">
        Click an app on the home screen to get to work. Each one opens in its own tab — keep documents side by side and
        switch with Ctrl+Tab.
      </p>
      <div className="ob-hint-grid">
        <div className="ob-hint">
          <strong>Open from anywhere</strong>
          <span>Lettra, Ravelle, Tallix and Hollin have their own Start Menu and Desktop shortcuts.</span>
        </div>
        <div className="ob-hint">
          <strong>Native files</strong>
          <span>Save .wydoc, .wypres, .wysheet or .wynote files anywhere on your computer.</span>
        </div>
      </div>
    </>
  );
}

/** The first-run card of the launcher window: welcome, look, sign-in, done. */
export function Onboarding({ onTheme, onDone }: OnboardingProps) {
  const [step, setStep] = useState(0);
  const [look, setLook] = useState<Look>('light');

  const next = () => setStep(nextStep);
  const pick = (value: Look) => {
    setLook(value);
    onTheme(value);
  };
  const primary = () => {
    if (step < LAST_STEP) {
      next();
      return;
    }
    onTheme(look);
    onDone();
  };

  return (
    <div className="ob-shell">
      <div className="ob-orb" aria-hidden="true" />
      <div className="ob-card">
        <div className="ob-steps" aria-label={`Step ${step + 1} of ${LAST_STEP + 1}`}>
          {Array.from({ length: LAST_STEP + 1 }, (_, i) => (
            <span key={i} className={i === step ? 'ob-dot is-now' : i < step ? 'ob-dot is-done' : 'ob-dot'} />
          ))}
        </div>
        <div className="ob-body" key={step}>
          {step === 0 && <Welcome />}
          {step === 1 && <PickLook look={look} onPick={pick} />}
          {step === 2 && (
            <SignIn
              onSignIn={() => {
                void openExternal(`${deployment.webOfficeUrl}/login`);
                next();
              }}
              onSkip={next}
            />
          )}
          {step === 3 && <Done />}
        </div>
        <div className="ob-nav">
          {step > 0 ? (
            <button type="button" className="ob-back" onClick={() => setStep(prevStep)}>
              ← Back
            </button>
          ) : (
            <span />
          )}
          <button type="button" className="ob-primary" onClick={primary}>
            {PRIMARY_LABELS[step]} <ArrowIcon />
          </button>
        </div>
      </div>
    </div>
  );
}
