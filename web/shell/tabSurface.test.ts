import { describe, expect, it } from 'vitest';
import type { Document } from '../documents/types';
import { initialSurface, isMainWindow, tabAppKey, tabTitle, type FirstSurfaceSources, type Surface } from './tabSurface';

const boom = () => {
  throw new Error('unreadable');
};

function sources(appGlobal: unknown, hash: string | (() => string), label: string | (() => string)): FirstSurfaceSources {
  return {
    appGlobal: () => appGlobal,
    hash: typeof hash === 'function' ? hash : () => hash,
    label: typeof label === 'function' ? label : () => label,
  };
}

describe('initialSurface', () => {
  it.each<[string, unknown, string | (() => string), string | (() => string), Surface]>([
    ['main with no fragment', undefined, '', 'main', { kind: 'office-home' }],
    ['an app window', undefined, '', 'wyr-tallix', { kind: 'app-home', app: 'tallix' }],
    ['the fragment before the label', undefined, '#hollin', 'main', { kind: 'app-home', app: 'hollin' }],
    ['a fragment in capitals', undefined, '#HOLLIN', 'main', { kind: 'app-home', app: 'hollin' }],
    ['a fragment over an app label', undefined, '#jotta', 'wyr-lettra', { kind: 'app-home', app: 'jotta' }],
    ['an inherited name in the fragment', undefined, '#constructor', 'main', { kind: 'office-home' }],
    ['an inherited name in the label', undefined, '', 'wyr-constructor', { kind: 'office-home' }],
    ['an unknown fragment falls to the label', undefined, '#word', 'wyr-ravelle', { kind: 'app-home', app: 'ravelle' }],
    ['a label in capitals', undefined, '', 'wyr-Tallix', { kind: 'office-home' }],
    ['a bare slug as label', undefined, '', 'tallix', { kind: 'office-home' }],
    ['the page global first', 'ravelle', '#hollin', 'wyr-tallix', { kind: 'app-home', app: 'ravelle' }],
    ['a page global that is no slug', 'Ravelle', '', 'wyr-jotta', { kind: 'app-home', app: 'jotta' }],
    ['a fragment that throws', undefined, boom, 'wyr-lettra', { kind: 'app-home', app: 'lettra' }],
    ['a label that throws', undefined, '', boom, { kind: 'office-home' }],
  ])('%s', (_name, appGlobal, hash, label, expected) => {
    expect(initialSurface(sources(appGlobal, hash, label))).toEqual(expected);
  });

  it('survives a page global that throws', () => {
    const s = sources(undefined, '', 'wyr-hollin');
    s.appGlobal = boom;
    expect(initialSurface(s)).toEqual({ kind: 'app-home', app: 'hollin' });
  });
});

describe('isMainWindow', () => {
  it.each<[string, () => string, boolean]>([
    ['main', () => 'main', true],
    ['an app window', () => 'wyr-jotta', false],
    ['an unreadable label', boom, false],
  ])('%s', (_name, label, expected) => {
    expect(isMainWindow(label)).toBe(expected);
  });

  it('is false in a page whose label neither the host nor the address tells', () => {
    expect(isMainWindow()).toBe(false);
  });
});

const doc = (kind: string, title: unknown) => ({ kind, id: 'd1', title }) as unknown as Document;

describe('tab title and app', () => {
  it.each<[Surface, string, string]>([
    [{ kind: 'office-home' }, 'Home', 'home'],
    [{ kind: 'app-home', app: 'tallix' }, 'Tallix', 'tallix'],
    [{ kind: 'app-home', app: 'hollin' }, 'Hollin', 'hollin'],
    [{ kind: 'lettra', doc: doc('lettra', 'Report') }, 'Report', 'lettra'],
    [{ kind: 'lettra', doc: doc('lettra', '') }, 'Untitled document', 'lettra'],
    [{ kind: 'ravelle', doc: doc('ravelle', '') }, 'Untitled presentation', 'ravelle'],
    [{ kind: 'tallix', doc: doc('tallix', undefined) }, 'Untitled spreadsheet', 'tallix'],
    [{ kind: 'note', doc: doc('note', '') }, 'Untitled note', 'jotta'],
  ])('%j', (surface, title, app) => {
    expect([tabTitle(surface), tabAppKey(surface)]).toEqual([title, app]);
  });

  it('follows a title written into the tab\'s document', () => {
    const d = doc('lettra', 'Draft');
    const surface: Surface = { kind: 'lettra', doc: d };
    expect(tabTitle(surface)).toBe('Draft');
    d.title = 'Final';
    expect(tabTitle(surface)).toBe('Final');
  });
});
