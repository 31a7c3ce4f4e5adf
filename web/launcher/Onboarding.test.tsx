import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import deployment from '../../config/deployment.json';
import { Onboarding } from './Onboarding';

const docs = vi.hoisted(() => ({ openExternal: vi.fn(async () => {}) }));
vi.mock('../host/native', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../host/native')>()),
  openExternal: docs.openExternal,
}));

afterEach(() => {
  cleanup();
  docs.openExternal.mockClear();
});

function setup() {
  const calls: string[] = [];
  const onTheme = vi.fn((look: string) => calls.push(`theme ${look}`));
  const onDone = vi.fn(() => calls.push('done'));
  render(<Onboarding onTheme={onTheme} onDone={onDone} />);
  return { calls, onTheme, onDone };
}

const title = () => screen.getByRole('heading', { level: 1 }).textContent;
const click = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));
const dots = () => [...document.querySelectorAll('.ob-dot')].map((d) => d.className.replace('ob-dot', '').trim());

describe('Onboarding', () => {
  it('walks the four steps forward and back', () => {
    setup();
    expect(title()).toBe('Welcome to Marlune.');
    expect(screen.queryByRole('button', { name: /Back/ })).toBeNull();
    click(/Get started/);
    expect(title()).toBe('Pick your look.');
    click(/Continue/);
    expect(title()).toBe('Sign in to sync.');
    expect(dots()).toEqual(['is-done', 'is-done', 'is-now', '']);
    click(/Back/);
    expect(title()).toBe('Pick your look.');
    click(/Continue/);
    click(/Continue/);
    expect(title()).toBe("You're all set.");
    expect(screen.getByRole('button', { name: /Open Marlune/ })).toBeTruthy();
  });

  it('the welcome step shows Lettra, Ravelle, Tallix and Hollin, not Jotta', () => {
    setup();
    const pills = [...document.querySelectorAll('.ob-pill')].map((p) => [
      p.querySelector('svg')?.getAttribute('aria-label'),
      p.lastChild?.textContent,
    ]);
    expect(pills).toEqual(['Lettra', 'Ravelle', 'Tallix', 'Hollin'].map((n) => [n, n]));
    expect(screen.queryAllByLabelText('Jotta')).toHaveLength(0);
  });

  it('a look applies at once, and finishing applies the chosen look again before done', () => {
    const { calls } = setup();
    click(/Get started/);
    fireEvent.click(screen.getByRole('radio', { name: /Dark/ }));
    expect(calls).toEqual(['theme dark']);
    fireEvent.click(screen.getByRole('radio', { name: /Match system/ }));
    expect(screen.getByRole('radio', { name: /Match system/ }).getAttribute('aria-checked')).toBe('true');
    click(/Continue/);
    click(/Use offline for now/);
    click(/Open Marlune/);
    expect(calls).toEqual(['theme dark', 'theme system', 'theme system', 'done']);
  });

  it('finishing without a choice stores light', () => {
    const { calls } = setup();
    click(/Get started/);
    click(/Continue/);
    click(/Continue/);
    click(/Open Marlune/);
    expect(calls).toEqual(['theme light', 'done']);
  });

  it('"Sign in on the web" opens the login page and moves on; skipping opens nothing', () => {
    setup();
    click(/Get started/);
    click(/Continue/);
    expect(screen.getByText(/^Your account lives on /).textContent).toBe(
      `Your account lives on ${new URL(deployment.webOfficeUrl).hostname}. Manage devices, sharing and security there.`,
    );
    click(/Sign in on the web/);
    expect(docs.openExternal).toHaveBeenCalledWith(`${deployment.webOfficeUrl}/login`);
    expect(title()).toBe("You're all set.");
    click(/Back/);
    click(/Use offline for now/);
    expect(docs.openExternal).toHaveBeenCalledTimes(1);
  });
});
