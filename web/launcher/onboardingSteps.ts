// The onboarding's fixed content and step arithmetic.
import type { AppSlug, Look } from './types';

export const LAST_STEP = 3;

export const nextStep = (step: number) => Math.min(LAST_STEP, step + 1);
export const prevStep = (step: number) => Math.max(0, step - 1);

export const WELCOME_APPS: readonly AppSlug[] = ['lettra', 'ravelle', 'tallix', 'hollin'];

export const LOOKS: ReadonlyArray<{ value: Look; name: string; sub: string }> = [
  { value: 'light', name: 'Light', sub: 'Bright, calm' },
  { value: 'dark', name: 'Dark', sub: 'Easy on the eyes' },
  { value: 'system', name: 'Match system', sub: 'Follows your OS' },
];

export const PRIMARY_LABELS = ['Get started', 'Continue', 'Continue', 'Open Marlune'] as const;

/** The host part of the web office's address, for the fine print; the text itself if it is no URL. */
export function hostOf(url: string): string {
  try {
    return new URL(url).hostname || url;
  } catch {
    return url;
  }
}
