import { describe, expect, it } from 'vitest';
import {
  elementFontFamily,
  elementKind,
  isDrawableImageSource,
  movedTo,
  PAGE_FONT,
  resizedTo,
  shapeDrawing,
  shapePaint,
  slideHeight,
  slideScale,
  startHeight,
  type DragStart,
} from './geometry';

describe('slide geometry', () => {
  it.each([
    [960, 540, 1],
    [760, 427.5, 760 / 960],
    [150, 84.375, 150 / 960],
  ])('a slide %d px wide is %d px high at scale %d', (w, h, scale) => {
    expect(slideHeight(w)).toBe(h);
    expect(slideScale(w)).toBe(scale);
    // A text box of size 32 on the stage, and the same box in a thumbnail.
    expect(32 * slideScale(w)).toBeCloseTo((32 * w) / 960);
  });

  it('draws size 32 at 5 px in a 150 px thumbnail', () => {
    expect(32 * slideScale(150)).toBe(5);
  });
});

describe('moves and resizes', () => {
  const at = (x: number, y: number, w?: number, h?: number): DragStart => ({ px: 100, py: 100, x, y, w, h });
  // On a 760 px stage one percent across is 7.6 px and one percent down 4.275 px.
  it.each([
    ['no movement', at(10, 20), 100, 100, { x: 10, y: 20 }],
    ['right and down', at(10, 20), 176, 142.75, { x: 20, y: 30 }],
    ['far past the lower right corner', at(50, 50), 100_000, 100_000, { x: 96, y: 96 }],
    ['far past the upper left corner', at(50, 50), -100_000, -100_000, { x: 0, y: 0 }],
    ['a fraction of a pixel', at(10, 10), 100.5, 100, { x: 10 + 0.5 / 7.6, y: 10 }],
  ])('move: %s', (_, start, cx, cy, expected) => {
    const got = movedTo(start, cx, cy, 760);
    expect(got.x).toBeCloseTo(expected.x, 9);
    expect(got.y).toBeCloseTo(expected.y, 9);
  });

  it.each([
    ['grows with the pointer', at(10, 10, 40, 25), 176, 142.75, { w: 50, h: 35 }],
    ['an element at x 70 is at most 30 wide', at(70, 10, 20, 20), 100_000, 100, { w: 30, h: 20 }],
    ['never past the bottom edge', at(10, 80, 20, 10), 100, 100_000, { w: 20, h: 20 }],
    ['shrinking stops at 5 both ways', at(10, 10, 40, 25), -100_000, -100_000, { w: 5, h: 5 }],
  ])('resize: %s', (_, start, cx, cy, expected) => {
    const got = resizedTo(start, cx, cy, 760)!;
    expect(got.w).toBeCloseTo(expected.w, 9);
    expect(got.h).toBeCloseTo(expected.h, 9);
  });

  it('takes no resize without a start width', () => {
    expect(resizedTo(at(10, 10, undefined, 20), 200, 200, 760)).toBeNull();
  });

  it.each([
    [{ w: 40, h: 25 }, 25],
    [{ w: 40 }, 22.5],
    [{ w: 40, h: 0 }, 0],
    [{} as { w: number }, undefined],
  ])('the start height of %o is %s', (el, expected) => {
    expect(startHeight(el)).toBe(expected);
  });

  it('a shape without h starts its resize from w × 540 / 960 plus the movement', () => {
    const start = at(30, 35, 40, startHeight({ w: 40 }));
    expect(resizedTo(start, 100, 100 + 4.275 * 2, 760)!.h).toBeCloseTo(24.5, 9);
  });
});

describe('what an element draws as', () => {
  it.each([
    [{ type: 'image', src: 'data:image/png;base64,AA' }, 'image'],
    [{ type: 'image', src: '' }, 'text'],
    [{ type: 'image' }, 'text'],
    [{ type: 'shape' }, 'shape'],
    [{ type: 'text' }, 'text'],
    [{ type: 'video' }, 'text'],
  ] as const)('%o draws as %s', (el, kind) => {
    expect(elementKind(el as never)).toBe(kind);
  });

  it.each([
    ['data:image/png;base64,AA', true],
    ['DATA:image/svg+xml;base64,AA', true],
    ['data:text/html,<script>', false],
    ['https://example.com/a.png', false],
    ['file:///etc/passwd', false],
    ['javascript:alert(1)', false],
  ])('a picture from %s is drawn: %s', (src, ok) => {
    expect(isDrawableImageSource(src)).toBe(ok);
  });

  it.each([
    [undefined, PAGE_FONT],
    ['System UI', PAGE_FONT],
    ['System Serif', PAGE_FONT],
    ['System Mono', PAGE_FONT],
    ['Lora', "'Lora', sans-serif"],
    ['Press Start 2P', "'Press Start 2P', sans-serif"],
    ["Bad'); x", "'Bad); x', sans-serif"],
  ])('the font %s is drawn in %s', (font, family) => {
    expect(elementFontFamily(font)).toBe(family);
  });
});

describe('shape drawings', () => {
  it.each([
    ['rect', 3, { kind: 'rect', x: 1.5, y: 1.5, width: 97, height: 97, rx: 4 }],
    ['rect', 2, { kind: 'rect', x: 1, y: 1, width: 98, height: 98, rx: 4 }],
    ['circle', 3, { kind: 'ellipse', cx: 50, cy: 50, r: 48.5 }],
    ['line', 3, { kind: 'line', x1: 3, y1: 50, x2: 97, y2: 50 }],
    [
      'arrow',
      3,
      { kind: 'arrow', x1: 3, y1: 50, x2: 91, y2: 50, head: [[91, 41], [98.5, 50], [91, 59]] },
    ],
  ])('%s at stroke width %d', (shape, s, drawing) => {
    expect(shapeDrawing(shape, s)).toEqual(drawing);
  });

  it('draws nothing for an unknown shape', () => {
    expect(shapeDrawing('star', 2)).toBeNull();
    expect(shapeDrawing(undefined, 2)).toBeNull();
  });

  it.each([
    [{}, { fill: 'transparent', stroke: '#16161a', strokeWidth: 2 }],
    [{ fill: '', stroke: '' }, { fill: 'transparent', stroke: '#16161a', strokeWidth: 2 }],
    [{ fill: '#ff321740', stroke: '#ff3217', strokeWidth: 3 }, { fill: '#ff321740', stroke: '#ff3217', strokeWidth: 3 }],
  ])('paint of %o', (el, paint) => {
    expect(shapePaint(el)).toEqual(paint);
  });
});
