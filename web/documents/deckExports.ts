// A deck's exports (an outline and document HTML) and a deck made from document HTML.
import type { DeckBody, Slide, SlideElement } from './types';
import { slideThemes, type SlideThemeKey } from './presets';
import { escapeHtml, parseInert } from './inertHtml';

function slidesOf(deck: unknown): unknown[] {
  const slides = deck && typeof deck === 'object' ? (deck as { slides?: unknown }).slides : undefined;
  return Array.isArray(slides) ? slides : [];
}

/** The non-empty texts of a slide's elements, in element order. */
function slideTexts(slide: unknown): string[] {
  const elements = slide && typeof slide === 'object' ? (slide as { elements?: unknown }).elements : undefined;
  if (!Array.isArray(elements)) return [];
  const texts: string[] = [];
  for (const element of elements) {
    const text = element && typeof element === 'object' ? (element as { text?: unknown }).text : undefined;
    if (typeof text === 'string' && text !== '') texts.push(text);
  }
  return texts;
}

/** "# Slide n" and the slide's texts, one slide after another with a blank line between. */
export function slidesToOutline(deck: unknown): string {
  const pieces = slidesOf(deck).map((slide, i) => `# Slide ${i + 1}\n` + slideTexts(slide).join('\n'));
  return pieces.join('\n\n') + '\n';
}

/** Each slide as a level-2 heading (its first text) and paragraphs for the rest. */
export function slidesToHtml(deck: unknown): string {
  let out = '';
  slidesOf(deck).forEach((slide, i) => {
    const [heading = `Slide ${i + 1}`, ...rest] = slideTexts(slide);
    out += `<h2>${escapeHtml(heading)}</h2>`;
    for (const text of rest) out += `<p>${escapeHtml(text).replace(/\n/g, '<br>')}</p>`;
  });
  return out;
}

/** A deck from document HTML: each level-1 or level-2 heading opens a slide, other blocks become its text. */
export function htmlToSlides(html: string, themeKey: string = 'clean'): DeckBody {
  const theme = Object.prototype.hasOwnProperty.call(slideThemes, themeKey)
    ? slideThemes[themeKey as SlideThemeKey]
    : slideThemes.clean;
  const body = parseInert(html);
  let counter = 0;
  const newId = () => 'x' + (counter++).toString(36);
  const slides: Slide[] = [];
  let current: Slide | null = null;
  let position = 32;
  const text = (id: string, y: number, value: string, size: number, weight: number): SlideElement => ({
    id,
    type: 'text',
    x: 8,
    y,
    w: 84,
    text: value,
    size,
    weight,
    color: theme.ink,
    align: 'left',
  });
  const startSlide = (title: string) => {
    const id = 's' + newId();
    current = { id, bg: theme.bg, elements: [text(newId(), 12, title, 44, 700)] };
    position = 32;
    slides.push(current);
  };
  for (const element of body.children) {
    const content = (element.textContent ?? '').trim();
    if (!content) continue;
    if (element.localName === 'h1' || element.localName === 'h2') {
      startSlide(content);
      continue;
    }
    if (!current) startSlide('Slide 1');
    current!.elements.push(text(newId(), position, content, 24, 400));
    position = Math.min(position + 16, 84);
  }
  if (slides.length === 0) startSlide('Untitled');
  return { theme: themeKey, font: theme.font, slides };
}
