// The slide's geometry: a logical 960 x 540 box in which every position and
// size is a percentage, so one slide draws the same at any pixel width.
import type { SlideElement } from '../documents/types';

export const SLIDE_W = 960;
export const SLIDE_H = 540;

/** Drawn height of a slide `w` pixels wide. */
export const slideHeight = (w: number) => (w * SLIDE_H) / SLIDE_W;

/** Pixels per slide unit at width `w`. */
export const slideScale = (w: number) => w / SLIDE_W;

/** Height a shape takes when it has none of its own, in percent. */
export const SHAPE_DEFAULT_H = 25;

/** The page's own family, which text boxes without a catalogue family use. */
export const PAGE_FONT = "-apple-system,BlinkMacSystemFont,Segoe UI,system-ui,sans-serif";

/**
 * The CSS family of a text box: the page's family for none and for the
 * catalogue's "System …" entries, else the name quoted with a sans-serif fallback.
 */
export function elementFontFamily(font: string | undefined): string {
  if (!font || font.startsWith('System ')) return PAGE_FONT;
  // Quotes and backslashes would end the quoted name early; a catalogue name never has them.
  return `'${font.replace(/['\\]/g, '')}', sans-serif`;
}

export type ElementKind = 'image' | 'shape' | 'text';

/** How an element is drawn: an image needs a picture source, anything unknown is text. */
export function elementKind(el: Pick<SlideElement, 'type' | 'src'>): ElementKind {
  if (el.type === 'image' && typeof el.src === 'string' && el.src !== '') return 'image';
  if (el.type === 'shape') return 'shape';
  return 'text';
}

/** Whether a picture source may be drawn: only inline image data, never an address the page would fetch. */
export function isDrawableImageSource(src: string): boolean {
  return /^data:image\//i.test(src.trimStart());
}

export interface DragStart {
  /** Pointer position at the press, client pixels. */
  px: number;
  py: number;
  x: number;
  y: number;
  /** Width and height at the press; only a resize uses them. */
  w?: number;
  h?: number;
}

/** The element's height at the start of a resize: its `h`, or as high as it is wide in slide pixels. */
export function startHeight(el: Pick<SlideElement, 'w' | 'h'>): number | undefined {
  if (typeof el.h === 'number') return el.h;
  return typeof el.w === 'number' ? (el.w * SLIDE_H) / SLIDE_W : undefined;
}

const clamp = (lo: number, hi: number, v: number) => Math.min(hi, Math.max(lo, v));

/** Pointer movement since the press, in percent of the slide drawn `width` pixels wide. */
export function dragDelta(start: DragStart, clientX: number, clientY: number, width: number) {
  return {
    dx: ((clientX - start.px) / width) * 100,
    dy: ((clientY - start.py) / slideHeight(width)) * 100,
  };
}

/** The position a move reaches: the top left corner stays within [0, 96] on both axes. */
export function movedTo(start: DragStart, clientX: number, clientY: number, width: number) {
  const { dx, dy } = dragDelta(start, clientX, clientY, width);
  return { x: clamp(0, 96, start.x + dx), y: clamp(0, 96, start.y + dy) };
}

/**
 * The size a resize reaches: at least 5 % each way and never past the slide's
 * right or bottom edge. Null when the start size is not known.
 */
export function resizedTo(start: DragStart, clientX: number, clientY: number, width: number) {
  if (start.w === undefined || start.h === undefined) return null;
  const { dx, dy } = dragDelta(start, clientX, clientY, width);
  return {
    w: Math.max(5, Math.min(100 - start.x, start.w + dx)),
    h: Math.max(5, Math.min(100 - start.y, start.h + dy)),
  };
}

export type ShapeDrawing =
  | { kind: 'rect'; x: number; y: number; width: number; height: number; rx: number }
  | { kind: 'ellipse'; cx: number; cy: number; r: number }
  | { kind: 'line'; x1: number; y1: number; x2: number; y2: number }
  | { kind: 'arrow'; x1: number; y1: number; x2: number; y2: number; head: [number, number][] };

/** The drawing of a shape in its 100 x 100 box for outline width `s`; null for an unknown shape. */
export function shapeDrawing(shape: string | undefined, s: number): ShapeDrawing | null {
  switch (shape) {
    case 'rect':
      return { kind: 'rect', x: s / 2, y: s / 2, width: 100 - s, height: 100 - s, rx: 4 };
    case 'circle':
      return { kind: 'ellipse', cx: 50, cy: 50, r: (100 - s) / 2 };
    case 'line':
      return { kind: 'line', x1: s, y1: 50, x2: 100 - s, y2: 50 };
    case 'arrow':
      return {
        kind: 'arrow',
        x1: s,
        y1: 50,
        x2: 100 - 3 * s,
        y2: 50,
        head: [
          [100 - 3 * s, 50 - 3 * s],
          [100 - s / 2, 50],
          [100 - 3 * s, 50 + 3 * s],
        ],
      };
    default:
      return null;
  }
}

/** A shape's paint with the canvas defaults for what the element leaves out. */
export function shapePaint(el: Pick<SlideElement, 'fill' | 'stroke' | 'strokeWidth'>) {
  return {
    fill: el.fill || 'transparent',
    stroke: el.stroke || '#16161a',
    strokeWidth: typeof el.strokeWidth === 'number' && Number.isFinite(el.strokeWidth) ? el.strokeWidth : 2,
  };
}
