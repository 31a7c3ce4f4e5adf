import type { Look } from './types';

export interface OnboardingProps {
  onTheme: (look: Look) => void;
  onDone: () => void;
}

export function Onboarding(_props: OnboardingProps) {
  return <div className="ob-shell" />;
}
