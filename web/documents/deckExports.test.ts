import { describe, expect, it } from 'vitest';
import { htmlToSlides, slidesToHtml, slidesToOutline } from './deckExports';
import type { DeckBody, SlideElement } from './types';

const parseHtml = (html: string) => new DOMParser().parseFromString(html, 'text/html').body;

const el = (over: Partial<SlideElement>): SlideElement => ({
  id: 'e', type: 'text', x: 0, y: 0, w: 10, text: '', size: 24, weight: 400, color: '', align: 'left', ...over,
});

const deck = (...slides: SlideElement[][]): DeckBody => ({
  theme: 'clean',
  font: 'x',
  slides: slides.map((elements, i) => ({ id: `s${i}`, bg: '#fff', elements })),
});

describe('slidesToOutline and slidesToHtml', () => {
  const mixed = deck(
    [el({ text: 'Title' }), el({ type: 'image', src: 'data:image/png;base64,AA==' }), el({ text: 'a\nb & <c>' })],
    [el({ type: 'image' }), el({ type: 'shape', shape: 'rect' })],
    [el({ text: '' }), el({ text: 'Only' })],
  );

  it('outlines every slide, one without text included', () => {
    expect(slidesToOutline(mixed)).toBe('# Slide 1\nTitle\na\nb & <c>\n\n# Slide 2\n\n\n# Slide 3\nOnly\n');
  });

  it('slidesToHtml reads back in the DOM as each slide\'s texts', () => {
    const tricky = deck([el({ text: '<h1>T</h1> & "q"' }), el({ text: 'a &amp; b\n<script>x</script>\n</p>' })]);
    const doc = parseHtml(slidesToHtml(tricky));
    expect([...doc.children].map((e) => e.localName)).toEqual(['h2', 'p']);
    expect(doc.querySelector('h2')!.textContent).toBe('<h1>T</h1> & "q"');
    const p = doc.querySelector('p')!;
    expect([...p.childNodes].map((n) => (n.nodeName === 'BR' ? '\n' : n.textContent)).join('')).toBe('a &amp; b\n<script>x</script>\n</p>');
  });

  it('gives a heading per slide, its number when it has no text', () => {
    expect(slidesToHtml(mixed)).toBe('<h2>Title</h2><p>a<br>b &amp; &lt;c&gt;</p><h2>Slide 2</h2><h2>Only</h2>');
  });

  it.each([
    ['no slides', { theme: 'clean', font: '', slides: [] }, '\n', ''],
    ['slides that are not a list', { slides: 'x' }, '\n', ''],
    ['a slide without elements', { slides: [{ id: 's' }, null] }, '# Slide 1\n\n\n# Slide 2\n\n', '<h2>Slide 1</h2><h2>Slide 2</h2>'],
    ['texts that are not text', { slides: [{ elements: [{ text: 5 }, null, { text: 'ok' }] }] }, '# Slide 1\nok\n', '<h2>ok</h2>'],
  ])('does not fail on a deck with %s', (_name, body, outline, html) => {
    expect(slidesToOutline(body)).toBe(outline);
    expect(slidesToHtml(body)).toBe(html);
  });
});

describe('htmlToSlides', () => {
  const title = (id: string, text: string, ink = '#16161a') => ({
    id, type: 'text', x: 8, y: 12, w: 84, text, size: 44, weight: 700, color: ink, align: 'left',
  });
  const line = (id: string, y: number, text: string, ink = '#16161a') => ({
    id, type: 'text', x: 8, y, w: 84, text, size: 24, weight: 400, color: ink, align: 'left',
  });

  it('opens a slide at each level-1 or level-2 heading, "Slide 1" for text before any', () => {
    expect(htmlToSlides('<p>intro</p><h2>Next</h2><p>one</p>')).toEqual({
      theme: 'clean',
      font: '-apple-system, "Segoe UI", system-ui, sans-serif',
      slides: [
        { id: 'sx0', bg: '#ffffff', elements: [title('x1', 'Slide 1'), line('x2', 32, 'intro')] },
        { id: 'sx3', bg: '#ffffff', elements: [title('x4', 'Next'), line('x5', 32, 'one')] },
      ],
    });
  });

  it('writes members in the order of the format', () => {
    const [slide] = htmlToSlides('<h1>T</h1><p>b</p>').slides;
    expect(Object.keys(slide)).toEqual(['id', 'bg', 'elements']);
    expect(Object.keys(slide.elements[1])).toEqual(['id', 'type', 'x', 'y', 'w', 'text', 'size', 'weight', 'color', 'align']);
  });

  it.each([
    ['an empty editor', '<p></p>', [[title('x1', 'Untitled')]]],
    ['blank blocks only', '<p>  </p><h1> </h1><ul><li><p></p></li></ul>', [[title('x1', 'Untitled')]]],
    ['a level-3 heading as body text', '<h1>A</h1><h3>b</h3>', [[title('x1', 'A'), line('x2', 32, 'b')]]],
    ['trimmed texts', '<h1>  A  </h1><p>  b </p>', [[title('x1', 'A'), line('x2', 32, 'b')]]],
    ['a list run together', '<h1>L</h1><ul><li><p>one</p></li><li><p>two</p></li></ul>', [[title('x1', 'L'), line('x2', 32, 'onetwo')]]],
    [
      'body positions that stop at 84',
      '<h1>P</h1><p>1</p><p>2</p><p>3</p><p>4</p><p>5</p><p>6</p>',
      [[title('x1', 'P'), line('x2', 32, '1'), line('x3', 48, '2'), line('x4', 64, '3'), line('x5', 80, '4'), line('x6', 84, '5'), line('x7', 84, '6')]],
    ],
    ['a new heading starts again at 32', '<h1>A</h1><p>1</p><p>2</p><h2>B</h2><p>3</p>', [
      [title('x1', 'A'), line('x2', 32, '1'), line('x3', 48, '2')],
      [title('x5', 'B'), line('x6', 32, '3')],
    ]],
    ['ids past 9 in base 36', '<h1>A</h1>' + '<p>p</p>'.repeat(10), [[title('x1', 'A'), ...Array.from({ length: 10 }, (_, i) => line('x' + (i + 2).toString(36), Math.min(32 + 16 * i, 84), 'p'))]]],
  ])('%s', (_name, html, slides) => {
    const made = htmlToSlides(html).slides;
    expect(made.map((s) => s.elements)).toEqual(slides);
    expect(made[0].id).toBe('sx0');
  });

  it.each([
    ['stage', 'stage', '#0d0d12', '#f5f5f7', 'Georgia, "Times New Roman", serif'],
    ['paper', 'paper', '#faf8f4', '#211f1c', '"Iowan Old Style", Georgia, serif'],
    ['an unknown key, kept as given, in clean colours', 'neon', '#ffffff', '#16161a', '-apple-system, "Segoe UI", system-ui, sans-serif'],
    ['a key from the object prototype', 'toString', '#ffffff', '#16161a', '-apple-system, "Segoe UI", system-ui, sans-serif'],
  ])('the theme %s', (_name, key, bg, ink, font) => {
    const made = htmlToSlides('<h1>T</h1><p>b</p>', key);
    expect(made).toMatchObject({ theme: key, font });
    expect(made.slides[0].bg).toBe(bg);
    expect(made.slides[0].elements.map((e) => e.color)).toEqual([ink, ink]);
  });

  it('numbers each call from 0', () => {
    htmlToSlides('<h1>a</h1><h1>b</h1>');
    expect(htmlToSlides('<h1>c</h1>').slides[0]).toMatchObject({ id: 'sx0', elements: [{ id: 'x1' }] });
  });
});

