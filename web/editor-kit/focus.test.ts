import { afterEach, describe, expect, it } from 'vitest';
import { mayTakeMountFocus, noteTabAsked } from './focus';

const add = <K extends keyof HTMLElementTagNameMap>(tag: K, attrs: Record<string, string> = {}) => {
  const el = document.body.appendChild(document.createElement(tag));
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
  return el;
};

afterEach(() => {
  (document.activeElement as HTMLElement | null)?.blur();
  document.body.replaceChildren();
});

describe('an editor mounting late', () => {
  // What happened between the tab being asked for and the editor's mount.
  it.each([
    ['nothing had the focus', () => undefined, true],
    ['a field had it before the tab was asked for', (field: HTMLElement) => field.focus(), true, 'before'],
    ['a field was clicked meanwhile', (field: HTMLElement) => field.focus(), false],
    ['the focus is already inside the editor', (_f: HTMLElement, own: HTMLElement) => own.querySelector('textarea')!.focus(), true],
    ['an overlay is open, even with nothing focused', () => void add('div', { 'aria-modal': 'true' }), false],
  ] as const)('%s: takes it = %s', (_what, meanwhile, expected, when?: 'before') => {
    const field = add('input');
    const own = add('div');
    own.appendChild(document.createElement('textarea'));
    if (when === 'before') meanwhile(field, own);
    noteTabAsked();
    if (when !== 'before') meanwhile(field, own);
    expect(mayTakeMountFocus(own)).toBe(expected);
  });

  it('never takes it for an element that left the page', () => {
    noteTabAsked();
    expect(mayTakeMountFocus(document.createElement('div'))).toBe(false);
    expect(mayTakeMountFocus(null)).toBe(false);
  });
});
