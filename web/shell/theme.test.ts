import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { applyTheme, themeFromStored } from './theme';

// The pre-paint script is the inline script of index.html itself, run as the
// page would run it before the bundle arrives.
const html = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '..', 'index.html'), 'utf8');
const inline = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
const prePaint = new Function(inline[0]);

describe('pre-paint theme', () => {
  beforeEach(() => {
    const root = document.documentElement;
    root.className = '';
    root.removeAttribute('style');
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it('is the first script of the page, before the bundle', () => {
    expect(inline).toHaveLength(1);
    expect(html.indexOf('<script>')).toBeLessThan(html.indexOf('type="module"'));
  });

  it.each<[string, string | null, boolean, string]>([
    ['dark', 'dark', true, 'rgb(11, 11, 14)'],
    ['light', 'light', false, 'rgb(246, 246, 248)'],
    ['a missing key', null, false, 'rgb(246, 246, 248)'],
    ['"Dark"', 'Dark', false, 'rgb(246, 246, 248)'],
    ['an empty value', '', false, 'rgb(246, 246, 248)'],
  ])('%s', (_name, stored, dark, background) => {
    if (stored !== null) localStorage.setItem('wyr-theme', stored);
    prePaint();
    const root = document.documentElement;
    expect(root.classList.contains('dark')).toBe(dark);
    expect(root.style.background).toBe(background);
  });

  it('paints light with no class when storage throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    prePaint();
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    expect(document.documentElement.style.background).toBe('rgb(246, 246, 248)');
  });
});

describe('applyTheme', () => {
  beforeEach(() => {
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it('switches the class and the mirror both ways', () => {
    applyTheme('dark');
    expect([document.documentElement.classList.contains('dark'), localStorage.getItem('wyr-theme')]).toEqual([true, 'dark']);
    applyTheme('light');
    expect([document.documentElement.classList.contains('dark'), localStorage.getItem('wyr-theme')]).toEqual([false, 'light']);
  });

  it('still repaints when storage refuses the write', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(() => applyTheme('dark')).not.toThrow();
    expect(document.documentElement.classList.contains('dark')).toBe(true);
  });

  it.each([['dark', 'dark'], ['light', 'light'], [undefined, 'light'], ['', 'light'], [null, 'light'], ['Dark', 'light']])(
    'reads the stored %j as %s',
    (stored, theme) => {
      expect(themeFromStored(stored)).toBe(theme);
    },
  );
});
