import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { FontPicker } from './FontPicker';
import { requestedWebFonts } from './webFonts';

// jsdom has no layout: a stand-in watcher lets each test say which rows come into view.
class FakeObserver {
  static live: FakeObserver[] = [];
  observed: Element[] = [];
  disconnected = false;
  constructor(
    readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit,
  ) {
    FakeObserver.live.push(this);
  }
  observe(el: Element) {
    this.observed.push(el);
  }
  disconnect() {
    this.disconnected = true;
  }
  show(families: string[]) {
    const entries = this.observed.map((target) => ({
      target,
      isIntersecting: families.includes((target as HTMLElement).dataset.family!),
    }));
    act(() => this.callback(entries as unknown as IntersectionObserverEntry[], this as unknown as IntersectionObserver));
  }
}
const current = () => FakeObserver.live.filter((o) => !o.disconnected);
const linkIds = () => [...document.head.querySelectorAll('link')].map((l) => l.id);

beforeEach(() => {
  FakeObserver.live = [];
  vi.stubGlobal('IntersectionObserver', FakeObserver);
  document.head.innerHTML = '';
  requestedWebFonts.clear();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function openPicker(value = '', onChange = vi.fn()) {
  const view = render(
    <div>
      <FontPicker value={value} onChange={onChange} />
      <p className="outside">elsewhere</p>
    </div>,
  );
  const q = <T extends Element>(css: string) => view.container.querySelector<T>(css);
  const anchor = () => q<HTMLButtonElement>('.fp-anchor')!;
  fireEvent.click(anchor());
  const rows = () => [...view.container.querySelectorAll<HTMLElement>('.fp-row')].map((r) => r.dataset.family);
  const search = (text: string) => fireEvent.change(q('.fp-search')!, { target: { value: text } });
  const tab = (label: string) => fireEvent.click([...view.container.querySelectorAll('.fp-tab')].find((t) => t.textContent === label)!);
  return { ...view, q, anchor, rows, search, tab, onChange };
}

describe('FontPicker', () => {
  it('reads "Font" with no value and opens a panel with the search field focused and seven tabs', () => {
    const p = openPicker();
    expect(p.q('.fp-anchor-fam')!.textContent).toBe('Font');
    expect(document.activeElement).toBe(p.q('.fp-search'));
    expect(p.q<HTMLInputElement>('.fp-search')!.placeholder).toBe('Search 174 fonts');
    expect([...p.container.querySelectorAll('.fp-tab')].map((t) => t.textContent)).toEqual(['All', 'System', 'Sans', 'Serif', 'Display', 'Mono', 'Handwriting']);
    expect(p.q('.fp-tab.is-on')!.textContent).toBe('All');
    expect(p.rows()).toHaveLength(174);
    const lora = p.q('.fp-row[data-family="Lora"]')!;
    expect(lora.getAttribute('title')).toBe('Lora — Serif');
    expect(lora.querySelector('.fp-row-cat')!.textContent).toBe('Serif');
    expect((lora.querySelector('.fp-row-name') as HTMLElement).style.fontFamily).toContain('Lora');
  });

  it('combines tab and query, keeps the query across tabs, and shows the empty line with the query as typed', () => {
    const p = openPicker();
    p.search('lora');
    p.tab('Serif');
    expect(p.rows()).toEqual(['Lora']);
    p.tab('Sans');
    expect(p.rows()).toEqual([]);
    expect(p.q('.fp-empty')!.textContent).toBe('No fonts match “lora”.');
    p.tab('All');
    p.search(' xyz');
    expect(p.q('.fp-empty')!.textContent).toBe('No fonts match “ xyz”.');
  });

  it('fetches faces only for rows that come near view, with a fresh watcher for each shown list', () => {
    const p = openPicker();
    const [first] = current();
    expect(first.options.rootMargin).toBe('120px 0px 120px 0px');
    expect(first.options.root).toBe(p.q('.fp-list'));
    expect(first.observed).toHaveLength(174);
    first.show(['System UI', 'Inter', 'Roboto']);
    expect(linkIds()).toEqual(['gf-Inter', 'gf-Roboto']);
    first.show(['Inter', 'Roboto', 'Open Sans']);
    expect(linkIds()).toEqual(['gf-Inter', 'gf-Roboto', 'gf-Open-Sans']);
    p.search('mono');
    expect(first.disconnected).toBe(true);
    const [second] = current();
    expect(second.observed.map((r) => (r as HTMLElement).dataset.family)).toEqual(p.rows());
    fireEvent.click(p.anchor());
    expect(current()).toEqual([]);
  });

  it('hands over the chosen family as the catalogue spells it and closes', () => {
    const p = openPicker();
    fireEvent.click(p.q('.fp-row[data-family="Playfair Display"]')!);
    expect(p.onChange).toHaveBeenCalledWith('Playfair Display');
    expect(linkIds()).toEqual(['gf-Playfair-Display']);
    expect(p.q('.fp-pop')).toBeNull();
  });

  it('passes "System UI" on and fetches nothing for it', () => {
    const p = openPicker();
    fireEvent.click(p.q('.fp-row[data-family="System UI"]')!);
    expect(p.onChange).toHaveBeenCalledWith('System UI');
    expect(linkIds()).toEqual([]);
  });

  it('closes on a press outside, not on Escape, a tab or a press inside, and keeps tab and query', () => {
    const p = openPicker();
    p.tab('Mono');
    p.search('jet');
    fireEvent.keyDown(p.q('.fp-search')!, { key: 'Escape' });
    fireEvent.mouseDown(p.q('.fp-list')!);
    expect(p.q('.fp-pop')).not.toBeNull();
    fireEvent.mouseDown(p.q('.outside')!);
    expect(p.q('.fp-pop')).toBeNull();
    fireEvent.click(p.anchor());
    expect(p.q('.fp-tab.is-on')!.textContent).toBe('Mono');
    expect(p.q<HTMLInputElement>('.fp-search')!.value).toBe('jet');
    expect(p.rows()).toEqual(['JetBrains Mono']);
  });

  it.each([
    ['Lora', 'Lora', ['Lora']],
    ['Not A Font', 'Not A Font', []],
  ])('with the value %j the anchor reads %j and marks %j', (value, anchorText, marked) => {
    const p = openPicker(value);
    expect(p.q('.fp-anchor-fam')!.textContent).toBe(anchorText);
    expect([...p.container.querySelectorAll<HTMLElement>('.fp-row.is-on')].map((r) => r.dataset.family)).toEqual(marked);
  });
});
