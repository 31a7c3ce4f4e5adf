import { fireEvent, screen } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { createFakeHost } from './testing/fake-host';

// The page as a window loads it: the entry runs once, against a fake host, and
// every host call records which font stylesheets the head held at that moment.
const heads: string[][] = [];

beforeAll(async () => {
  const host = createFakeHost();
  host.handlers.ready = () => null;
  host.handlers['plugin:window|is_maximized'] = () => false;
  host.settings.set('onboarded', 'true');
  window.__MARLUNE__ = {
    label: 'main',
    invoke: (cmd, args) => {
      heads.push([...document.head.querySelectorAll('link')].map((l) => l.id));
      return host.invoke(cmd, args);
    },
  };
  document.body.innerHTML = '<div id="root"></div>';
  await import('./main');
  await screen.findByRole('tablist');
});

describe('the page entry', () => {
  it('adds the five start-up font stylesheets before the settings are read', () => {
    expect(heads.length).toBeGreaterThan(0);
    expect(heads[0]).toEqual(['gf-Inter', 'gf-Roboto', 'gf-Lora', 'gf-Playfair-Display', 'gf-JetBrains-Mono']);
  });

  it('gives the office home Hollin\'s account link', async () => {
    fireEvent.click(await screen.findByRole('button', { name: 'Sign in' }));
    expect(await screen.findByRole('dialog', { name: 'Sign in to Marlune' })).toBeTruthy();
  });
});
