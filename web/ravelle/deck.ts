// Deck values as the editor changes them. A deck once made is never changed in
// place: an edit builds the next deck, copying the slides and elements it
// touches and sharing the rest, which no one changes either. So a save under
// way keeps writing the deck it began with, and the rail redraws only the
// thumbnails of slides that changed.
import { newSlide, slidePresets, slideThemes, type SlideTheme } from '../documents/presets';
import { reserveDeckIds } from '../documents/ids';
import type { DeckBody, Slide, SlideElement } from '../documents/types';

export type ShapeKind = 'rect' | 'circle' | 'line' | 'arrow';

export function themeOf(key: unknown): SlideTheme | undefined {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(slideThemes, key)
    ? slideThemes[key as keyof typeof slideThemes]
    : undefined;
}

/** The accent of the deck's theme, or the brand red for an unknown theme. */
export const themeAccent = (theme: unknown) => themeOf(theme)?.accent ?? '#ff3217';

/** The label of the document's preset; an empty or unknown preset reads as "Presentation". */
export function presetLabel(preset: unknown): string {
  return (slidePresets.find((p) => p.key === preset) ?? slidePresets[0]).label;
}

/** Every slide and element id of the deck. */
export function deckIds(deck: DeckBody): Set<string> {
  const ids = new Set<string>();
  for (const slide of deck.slides) {
    ids.add(slide.id);
    for (const el of slide.elements) ids.add(el.id);
  }
  return ids;
}

function randomDigits(): string {
  let s = '';
  while (s.length < 6) s += Math.random().toString(36).slice(2);
  return s.slice(0, 6);
}

/**
 * `prefix` and six random base-36 digits, never an id the deck already holds.
 * The id is also kept from the page's running counter.
 */
export function randomId(prefix: 's' | 'e', deck: DeckBody): string {
  const taken = deckIds(deck);
  for (;;) {
    const id = prefix + randomDigits();
    if (taken.has(id)) continue;
    reserveDeckIds({ slides: [{ id, elements: [] }] });
    return id;
  }
}

const isObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);

/**
 * The working deck of a body read from a file: every slide an object with an
 * id, a background and an element list, every element an object with an id
 * unique on its slide; members the editor does not know are kept. A deck
 * without slides gets one new slide of its theme. The body's ids are kept from
 * the page's counter, so no new id repeats one of them.
 */
export function openDeck(body: unknown): DeckBody {
  const src = isObject(body) ? body : {};
  reserveDeckIds(src);
  const theme = typeof src.theme === 'string' ? src.theme : 'clean';
  const font = typeof src.font === 'string' ? src.font : (themeOf(theme)?.font ?? slideThemes.clean.font);
  const deck: DeckBody = { ...(src as object), theme, font, slides: [] };
  const slideIds = new Set<string>();
  const rawSlides = Array.isArray(src.slides) ? src.slides.filter(isObject) : [];
  for (const raw of rawSlides) {
    const slide = { ...raw } as unknown as Slide;
    if (typeof slide.id !== 'string' || slideIds.has(slide.id)) slide.id = randomId('s', deck);
    slideIds.add(slide.id);
    if (typeof slide.bg !== 'string') slide.bg = themeOf(theme)?.bg ?? '#ffffff';
    const elIds = new Set<string>();
    const rawElements = Array.isArray(raw.elements) ? raw.elements.filter(isObject) : [];
    slide.elements = [];
    deck.slides.push(slide);
    for (const rawEl of rawElements) {
      const el = { ...rawEl } as unknown as SlideElement;
      if (typeof el.id !== 'string' || elIds.has(el.id)) el.id = randomId('e', deck);
      elIds.add(el.id);
      slide.elements.push(el);
    }
  }
  if (deck.slides.length === 0) deck.slides.push(newSlide(theme));
  return deck;
}

/** The index a current-slide operation acts on: `current`, or 0 when the deck has no slide there. */
export const currentIndex = (deck: DeckBody, current: number) => (deck.slides[current] ? current : 0);

export function withSlide(deck: DeckBody, index: number, change: (slide: Slide) => Slide): DeckBody {
  const slides = deck.slides.slice();
  if (slides[index]) slides[index] = change(slides[index]);
  return { ...deck, slides };
}

export function withElement(slide: Slide, id: string, change: (el: SlideElement) => SlideElement): Slide {
  return { ...slide, elements: slide.elements.map((el) => (el.id === id ? change(el) : el)) };
}

export function insertSlide(deck: DeckBody, at: number, slide: Slide): DeckBody {
  const slides = deck.slides.slice();
  slides.splice(at, 0, slide);
  return { ...deck, slides };
}

/** A copy of a slide that shares nothing with it. */
export function copySlide(slide: Slide): Slide {
  return structuredClone(slide);
}

export function imageElement(id: string, src: string): SlideElement {
  return { id, type: 'image', src, x: 20, y: 20, w: 60, h: 50, text: '', size: 0, weight: 400, color: '', align: 'left' };
}

export function shapeElement(id: string, shape: ShapeKind, theme: unknown): SlideElement {
  const accent = themeAccent(theme);
  const open = shape === 'line' || shape === 'arrow';
  return {
    id,
    type: 'shape',
    shape,
    x: 30,
    y: 35,
    w: 40,
    h: 25,
    fill: open ? 'transparent' : `${accent}40`,
    stroke: accent,
    strokeWidth: 3,
    text: '',
    size: 0,
    weight: 400,
    color: '',
    align: 'left',
  };
}

export const bumpedSize = (size: unknown, d: number) =>
  Math.max(10, Math.min(160, (typeof size === 'number' && Number.isFinite(size) ? size : 0) + d));

export const toggledWeight = (weight: unknown) => (typeof weight === 'number' && weight >= 700 ? 400 : 700);
