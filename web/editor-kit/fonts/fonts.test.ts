import { beforeEach, describe, expect, it } from 'vitest';
import { fontCatalogue, fontCategories, fontCategoryLabels, fontStack, shownFonts, type FontTab } from './catalogue';
import { loadStartupFonts, loadWebFont, requestedWebFonts, webFontElementId } from './webFonts';
import deployment from '../../../config/deployment.json';

const links = () => [...document.head.querySelectorAll('link')].map((l) => ({ id: l.id, rel: l.rel, href: l.getAttribute('href') }));

beforeEach(() => {
  document.head.innerHTML = '';
  requestedWebFonts.clear();
  if (window.__MARLUNE__) delete window.__MARLUNE__.deployment;
});

describe('font catalogue', () => {
  it('holds 174 families in six categories, system first, each category in its order', () => {
    expect(fontCatalogue).toHaveLength(174);
    const counts = Object.fromEntries(Object.keys(fontCategoryLabels).map((c) => [c, fontCatalogue.filter((e) => e.category === c).length]));
    expect(counts).toEqual({ system: 3, sans: 58, serif: 36, display: 30, mono: 20, handwriting: 27 });
    const runs = fontCatalogue.map((e) => e.category).filter((c, i, all) => c !== all[i - 1]);
    expect(runs).toEqual(['system', 'sans', 'serif', 'display', 'mono', 'handwriting']);
    expect(fontCategories).toEqual(['all', ...runs]);
    expect(fontCatalogue.slice(0, 4).map((e) => e.family)).toEqual(['System UI', 'System Serif', 'System Mono', 'Inter']);
    expect(fontCatalogue.at(-1)!.family).toBe('Great Vibes');
    expect(new Set(fontCatalogue.map((e) => e.family)).size).toBe(174);
  });

  it('gives the 171 web families 171 different element ids', () => {
    const web = fontCatalogue.filter((e) => e.category !== 'system');
    expect(new Set(web.map((e) => webFontElementId(e.family))).size).toBe(171);
  });

  it.each([
    ['System UI', '-apple-system, "Segoe UI", Inter, system-ui, sans-serif'],
    ['System Serif', '"Iowan Old Style", Georgia, "Times New Roman", serif'],
    ['System Mono', '"SF Mono", "JetBrains Mono", Consolas, monospace'],
    ['Lora', "'Lora', sans-serif"],
    ['JetBrains Mono', "'JetBrains Mono', sans-serif"],
    ['', "'', sans-serif"],
  ])('fontStack(%j) is %s', (family, stack) => {
    expect(fontStack(family)).toBe(stack);
  });
});

describe('the picker list', () => {
  const families = (tab: FontTab, query: string) => shownFonts(tab, query).map((e) => e.family);

  it.each<[FontTab, string, string[]]>([
    ['all', 'lora', ['Lora']],
    ['serif', 'lora', ['Lora']],
    ['sans', 'lora', []],
    ['all', 'xyz', []],
    ['system', '', ['System UI', 'System Serif', 'System Mono']],
    ['all', ' mono', ['System Mono', 'Major Mono Display', 'JetBrains Mono', 'Roboto Mono', 'IBM Plex Mono', 'Space Mono', 'Geist Mono', 'Azeret Mono', 'DM Mono', 'Nova Mono', 'Overpass Mono', 'PT Mono', 'Red Hat Mono', 'Share Tech Mono', 'Ubuntu Mono']],
    ['display', 'MONO', ['Monoton', 'Major Mono Display']],
  ])('tab %s with query %j', (tab, query, expected) => {
    expect(families(tab, query)).toEqual(expected);
  });

  it('finds MONO on every tab as sixteen rows in catalogue order', () => {
    const shown = families('all', 'MONO');
    expect(shown).toHaveLength(16);
    expect(shown.slice(0, 4)).toEqual(['System Mono', 'Monoton', 'Major Mono Display', 'JetBrains Mono']);
    expect(shown.at(-1)).toBe('Ubuntu Mono');
    expect(shown).not.toContain('Fira Code');
  });

  it('shows every entry on "all" with no query', () => {
    expect(shownFonts('all', '')).toEqual(fontCatalogue);
  });
});

describe('loadWebFont', () => {
  const base = deployment.webFontServiceUrl;

  it.each([
    ['a system family', () => loadWebFont('System Serif'), []],
    ['the empty name', () => loadWebFont(''), []],
    ['Lora twice', () => (loadWebFont('Lora'), loadWebFont('Lora')), [['gf-Lora', `${base}/css2?family=Lora:wght@400;500;600;700&display=swap`]]],
    ['Press Start 2P', () => loadWebFont('Press Start 2P'), [['gf-Press-Start-2P', `${base}/css2?family=Press+Start+2P:wght@400;500;600;700&display=swap`]]],
    ['M PLUS Rounded 1c', () => loadWebFont('M PLUS Rounded 1c'), [['gf-M-PLUS-Rounded-1c', `${base}/css2?family=M+PLUS+Rounded+1c:wght@400;500;600;700&display=swap`]]],
    ['a family outside the catalogue', () => loadWebFont('Zürich & Co'), [['gf-Z-rich-Co', `${base}/css2?family=Z%C3%BCrich+%26+Co:wght@400;500;600;700&display=swap`]]],
    ['Lora with other weights after the defaults', () => (loadWebFont('Lora'), loadWebFont('Lora', [300])), [['gf-Lora', `${base}/css2?family=Lora:wght@400;500;600;700&display=swap`]]],
    ['Lora with its own weights first', () => loadWebFont('Lora', [300, 700]), [['gf-Lora', `${base}/css2?family=Lora:wght@300;700&display=swap`]]],
    ['two names that share one id', () => (loadWebFont('Foo Bar'), loadWebFont('Foo-Bar')), [['gf-Foo-Bar', `${base}/css2?family=Foo+Bar:wght@400;500;600;700&display=swap`]]],
  ])('%s', (_name, act, expected) => {
    act();
    expect(links().map((l) => [l.id, l.href])).toEqual(expected);
    expect(links().every((l) => l.rel === 'stylesheet')).toBe(true);
  });

  it('records the key before it looks for the element, so the loader never asks again', () => {
    requestedWebFonts.clear();
    loadWebFont('Lora', [300]);
    expect(requestedWebFonts).toEqual(new Set(['Lora|300']));
    loadWebFont('Lora');
    expect(requestedWebFonts).toEqual(new Set(['Lora|300', 'Lora|400,500,600,700']));
    expect(links()).toHaveLength(1);
  });

  it('adds nothing when the page already holds an element with the id', () => {
    const own = document.createElement('style');
    own.id = 'gf-Inter';
    document.head.appendChild(own);
    loadWebFont('Inter');
    expect(links()).toEqual([]);
  });

  it('asks the address the test host hands the page', () => {
    window.__MARLUNE__ = { ...window.__MARLUNE__, deployment: { webFontServiceUrl: 'http://127.0.0.1:4567' } };
    loadWebFont('Lora');
    expect(links()[0].href).toBe('http://127.0.0.1:4567/css2?family=Lora:wght@400;500;600;700&display=swap');
  });

  it('start-up adds the five families in order', () => {
    loadStartupFonts();
    expect(links().map((l) => l.id)).toEqual(['gf-Inter', 'gf-Roboto', 'gf-Lora', 'gf-Playfair-Display', 'gf-JetBrains-Mono']);
  });
});
