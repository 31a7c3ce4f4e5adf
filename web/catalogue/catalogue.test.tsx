import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { AppMark } from './AppMark';
import { APP_SLUGS, AppCatalogue, appOfKind, isAppSlug, kindOfApp } from './catalogue';

describe('AppMark', () => {
  it.each(APP_SLUGS.map((slug) => [slug, AppCatalogue[slug].name]))('%s renders one labelled svg on its accent', (slug, name) => {
    const { container } = render(<AppMark app={slug} size={16} />);
    const svgs = container.querySelectorAll('svg');
    expect(svgs).toHaveLength(1);
    const svg = svgs[0];
    expect(svg.getAttribute('aria-label')).toBe(name);
    expect(svg.getAttribute('viewBox')).toBe('0 0 64 64');
    expect(svg.getAttribute('width')).toBe('16');
    const tile = svg.firstElementChild!;
    expect(tile.getAttribute('fill')).toBe(AppCatalogue[slug].accent);
    expect(tile.getAttribute('rx')).toBe('14');
  });

  it.each(['note', 'home', '', 'Lettra', 'constructor', 'toString'])('renders nothing for %j', (key) => {
    const { container } = render(<span data-testid="wrap"><AppMark app={key} /></span>);
    expect(container.querySelector('span')!.childNodes).toHaveLength(0);
  });

  it('is 56 square without a size', () => {
    const { container } = render(<AppMark app="jotta" />);
    const svg = container.querySelector('svg')!;
    expect([svg.getAttribute('width'), svg.getAttribute('height')]).toEqual(['56', '56']);
  });

  it('fills only the bottom-right cell of the Tallix grid', () => {
    const { container } = render(<AppMark app="tallix" />);
    const cells = [...container.querySelectorAll('rect')].slice(1);
    expect(cells.map((c) => c.getAttribute('fill'))).toEqual(['none', 'none', 'none', 'none', 'none', '#1a9e4b']);
    expect([cells[5].getAttribute('x'), cells[5].getAttribute('y')]).toEqual(['41', '27']);
  });

  it('puts the orange bar on the opaque top-right Ravelle slide', () => {
    const { container } = render(<AppMark app="ravelle" />);
    const [, back, middle, front, bar] = [...container.querySelectorAll('rect')];
    expect([back.getAttribute('opacity'), middle.getAttribute('opacity'), front.getAttribute('opacity')]).toEqual(['0.55', '0.8', null]);
    expect([front.getAttribute('x'), front.getAttribute('y')]).toEqual(['26', '14']);
    expect(bar.getAttribute('fill')).toBe('#ff8a00');
  });
});

describe('catalogue', () => {
  it.each([
    ['lettra', true], ['hollin', true], ['note', false], ['constructor', false], ['__proto__', false], [undefined, false],
  ])('isAppSlug(%j) is %s', (value, expected) => {
    expect(isAppSlug(value)).toBe(expected);
  });

  it.each([
    ['lettra', 'lettra'], ['ravelle', 'ravelle'], ['tallix', 'tallix'], ['note', 'jotta'], ['folder', null], ['jotta', null], [undefined, null],
  ])('the app of kind %j is %j', (kind, app) => {
    expect(appOfKind(kind)).toBe(app);
  });

  it('maps apps to the kinds they open, Hollin to none', () => {
    expect(APP_SLUGS.map(kindOfApp)).toEqual(['lettra', 'ravelle', 'tallix', 'note', null]);
  });
});
