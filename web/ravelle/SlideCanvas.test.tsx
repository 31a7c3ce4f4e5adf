import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import type { Slide, SlideElement } from '../documents/types';
import { SlideCanvas, type SlideCanvasProps } from './SlideCanvas';

afterEach(cleanup);

const el = (over: Partial<SlideElement>): SlideElement => ({
  id: 'e1', type: 'text', x: 10, y: 20, w: 40, text: 'Hello', size: 32, weight: 400, color: '', align: 'left', ...over,
});
const slideOf = (...elements: SlideElement[]): Slide => ({ id: 's1', bg: '#123456', elements });

function draw(props: Partial<SlideCanvasProps> & { slide: Slide }) {
  const calls = { onSelect: vi.fn(), onEditEl: vi.fn(), onMoveEl: vi.fn(), onResizeEl: vi.fn() };
  const view = render(<SlideCanvas w={760} editable {...calls} {...props} />);
  const root = view.container.querySelector('.sl-canvas') as HTMLElement;
  return { ...view, root, ...calls };
}

// jsdom knows no pointer events of its own kind: a mouse event with a pointer id stands in.
function pointer(target: Element, type: string, x: number, y: number, pointerId = 1) {
  const e = new MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y });
  Object.defineProperty(e, 'pointerId', { value: pointerId });
  act(() => {
    target.dispatchEvent(e);
  });
}

describe('drawing', () => {
  it('draws the slide box to scale in its background', () => {
    const { root } = draw({ slide: slideOf(), w: 150 });
    expect(root.style.width).toBe('150px');
    expect(root.style.height).toBe('84.375px');
    expect(root.style.backgroundColor).toBe('rgb(18, 52, 86)');
  });

  it.each([
    [760, '25.333333333333332px'],
    [150, '5px'],
  ])('at width %d a text box of size 32 is %s', (w, size) => {
    const { container } = draw({ slide: slideOf(el({})), w, editable: false });
    const box = container.querySelector('.sl-el') as HTMLElement;
    expect(box.style.fontSize).toBe(size);
    expect(box.style).toMatchObject({ left: '10%', top: '20%', width: '40%', whiteSpace: 'pre-wrap', lineHeight: '1.25' });
    expect(box.style.height).toBe('');
  });

  it('keeps line breaks and runs of spaces as text', () => {
    const { container } = draw({ slide: slideOf(el({ text: 'a  b\nc' })) });
    expect(container.querySelector('.sl-el')!.textContent).toBe('a  b\nc');
  });

  // An empty or unsafe colour takes the ink that reads on the slide's own background, or the
  // page's ink where the slide sets none the ink can be picked for; a colour of its own stays.
  it.each([
    ['#123456', 'rgb(243, 243, 245)'],
    ['#ffffff', 'rgb(22, 22, 26)'],
    ['#fff1ef', 'rgb(22, 22, 26)'],
    ['#0d0d12', 'rgb(243, 243, 245)'],
    ['#ff321740', 'var(--ink)'],
    ['url(https://x/y)', 'var(--ink)'],
    [undefined, 'var(--ink)'],
  ])('on a slide of %s a text box without a colour draws in %s', (bg, ink) => {
    const slide = { ...slideOf(el({ id: 'a' }), el({ id: 'b', color: 'url(https://x/y)' }), el({ id: 'c', color: '#ff3217' })), bg };
    const { container } = draw({ slide: slide as Slide });
    const [a, b, c] = [...container.querySelectorAll('.sl-el')] as HTMLElement[];
    expect(a.style.color).toBe(ink);
    expect(b.style.color).toBe(ink);
    expect(c.style.color).toBe('rgb(255, 50, 23)');
    expect(slide.elements.map((e) => e.color)).toEqual(['', 'url(https://x/y)', '#ff3217']);
  });

  it('draws an image only from inline image data; any other source is the text box fallback', () => {
    const { container } = draw({
      slide: slideOf(
        el({ id: 'ok', type: 'image', src: 'data:image/png;base64,AA', text: '' }),
        el({ id: 'web', type: 'image', src: 'https://example.com/x.png', text: '' }),
        el({ id: 'none', type: 'image', text: 'no picture' }),
      ),
    });
    const imgs = container.querySelectorAll('img');
    expect(imgs).toHaveLength(1);
    expect(imgs[0].getAttribute('src')).toBe('data:image/png;base64,AA');
    expect(imgs[0].getAttribute('draggable')).toBe('false');
    expect((imgs[0].parentElement as HTMLElement).style.height).toBe('auto');
    expect([...container.querySelectorAll('.sl-el')].map((e) => e.textContent)).toEqual(['', 'no picture']);
    expect(container.innerHTML).not.toContain('example.com');
  });

  it('draws a shape without h 25 % high, stretched, with its outline', () => {
    const { container } = draw({ slide: slideOf(el({ type: 'shape', shape: 'arrow', strokeWidth: 3, stroke: '#0071e3' })) });
    const wrap = container.querySelector('.sl-el-wrap') as HTMLElement;
    expect(wrap.style.height).toBe('25%');
    const svg = wrap.querySelector('svg')!;
    expect(svg.getAttribute('preserveAspectRatio')).toBe('none');
    expect(svg.querySelector('line')!.getAttribute('x2')).toBe('91');
    expect(svg.querySelector('polygon')!.getAttribute('points')).toBe('91,41 98.5,50 91,59');
    expect(svg.querySelector('polygon')!.getAttribute('fill')).toBe('#0071e3');
  });

  it('an unknown shape is an empty box', () => {
    const { container } = draw({ slide: slideOf(el({ type: 'shape', shape: 'star' as never })) });
    expect(container.querySelector('svg')!.children).toHaveLength(0);
  });

  it('a read-only canvas shows no selection and ignores presses, double clicks and moves', () => {
    const { container, onSelect, onMoveEl } = draw({ slide: slideOf(el({}), el({ id: 'e2', type: 'shape', shape: 'rect' })), editable: false, selId: 'e2' });
    expect(container.querySelector('.is-sel')).toBeNull();
    expect(container.querySelector('.sl-resize')).toBeNull();
    const box = container.querySelector('.sl-el')!;
    pointer(box, 'pointerdown', 10, 10);
    pointer(box, 'pointermove', 50, 50);
    fireEvent.doubleClick(box);
    expect(onSelect).not.toHaveBeenCalled();
    expect(onMoveEl).not.toHaveBeenCalled();
    expect(container.querySelector('textarea')).toBeNull();
  });
});

describe('selecting and dragging', () => {
  it('a press selects; a release without movement reports nothing else', () => {
    const { container, onSelect, onMoveEl } = draw({ slide: slideOf(el({})) });
    const box = container.querySelector('.sl-el')!;
    pointer(box, 'pointerdown', 100, 100);
    pointer(box, 'pointermove', 100, 100);
    pointer(box, 'pointerup', 100, 100);
    expect(onSelect).toHaveBeenCalledWith('e1');
    expect(onMoveEl).not.toHaveBeenCalled();
  });

  it('every move reports the position from the start of the drag, until the release', () => {
    const { container, onMoveEl } = draw({ slide: slideOf(el({})) });
    const box = container.querySelector('.sl-el')!;
    pointer(box, 'pointerdown', 100, 100);
    pointer(box, 'pointermove', 101, 100);
    pointer(box, 'pointermove', 176, 142.75);
    pointer(box, 'pointerup', 176, 142.75);
    pointer(box, 'pointermove', 300, 300);
    expect(onMoveEl.mock.calls.map(([id, x, y]) => [id, +x.toFixed(6), +y.toFixed(6)])).toEqual([
      ['e1', +(10 + 100 / 760).toFixed(6), 20],
      ['e1', 20, 30],
    ]);
  });

  it.each(['pointercancel', 'lostpointercapture'])('a drag also ends on %s', (end) => {
    const { container, onMoveEl } = draw({ slide: slideOf(el({})) });
    const box = container.querySelector('.sl-el')!;
    pointer(box, 'pointerdown', 100, 100);
    pointer(box, end, 100, 100);
    pointer(box, 'pointermove', 200, 200);
    expect(onMoveEl).not.toHaveBeenCalled();
  });

  it.each([
    ['on the element', (box: Element) => box],
    ['anywhere else in the page', () => document.body],
  ])('no page text can be selected while a drag lasts; the release %s gives selection back', (_, releasedOn) => {
    const { container } = draw({ slide: slideOf(el({})) });
    const box = container.querySelector('.sl-el')!;
    const selectStart = () => !document.body.dispatchEvent(new Event('selectstart', { bubbles: true, cancelable: true }));
    pointer(box, 'pointerdown', 100, 100);
    pointer(box, 'pointermove', 300, -40);
    expect(selectStart()).toBe(true);
    pointer(releasedOn(box), 'pointerup', 300, -40);
    expect(selectStart()).toBe(false);
  });

  it('moves and releases of another pointer are ignored', () => {
    const { container, onMoveEl } = draw({ slide: slideOf(el({})) });
    const box = container.querySelector('.sl-el')!;
    pointer(box, 'pointerdown', 100, 100, 1);
    pointer(box, 'pointermove', 200, 200, 2);
    pointer(box, 'pointerup', 200, 200, 2);
    pointer(box, 'pointermove', 176, 142.75, 1);
    expect(onMoveEl.mock.calls).toEqual([['e1', 20, 30]]);
  });

  it('the handle of a selected shape resizes it from its start height and does not move it', () => {
    const { container, onResizeEl, onMoveEl, onSelect } = draw({
      slide: slideOf(el({ type: 'shape', shape: 'rect', x: 30, y: 35, w: 40 })),
      selId: 'e1',
    });
    const handle = container.querySelector('.sl-resize')!;
    pointer(handle, 'pointerdown', 100, 100);
    pointer(handle, 'pointermove', 176, 142.75);
    expect(onSelect).not.toHaveBeenCalled();
    expect(onMoveEl).not.toHaveBeenCalled();
    expect(onResizeEl).toHaveBeenCalledWith('e1', 50, 22.5 + 10);
  });

  it('text boxes have no handle; a selected image does', () => {
    const { container, rerender } = draw({ slide: slideOf(el({})), selId: 'e1' });
    expect(container.querySelector('.sl-el.is-sel')).not.toBeNull();
    expect(container.querySelector('.sl-resize')).toBeNull();
    rerender(<SlideCanvas w={760} editable selId="e1" slide={slideOf(el({ type: 'image', src: 'data:image/png;base64,AA' }))} />);
    expect(container.querySelector('.sl-el-wrap.is-sel .sl-resize')).not.toBeNull();
  });

  it('a press on the slide itself clears the selection; a press on an element does not', () => {
    const { root, container, onSelect } = draw({ slide: slideOf(el({})), selId: 'e1' });
    fireEvent.mouseDown(container.querySelector('.sl-el')!);
    expect(onSelect).not.toHaveBeenCalledWith(null);
    fireEvent.mouseDown(root);
    expect(onSelect).toHaveBeenCalledWith(null);
  });
});

describe('retyping a text box', () => {
  it('a double click opens a focused field with the text; leaving it reports the whole text once', () => {
    const { container, onEditEl } = draw({ slide: slideOf(el({ text: 'Hi' })) });
    fireEvent.doubleClick(container.querySelector('.sl-el')!);
    const field = container.querySelector('textarea.sl-el-edit') as HTMLTextAreaElement;
    expect(field.value).toBe('Hi');
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: 'Hi\nthere' } });
    expect(onEditEl).not.toHaveBeenCalled();
    fireEvent.blur(field);
    expect(onEditEl.mock.calls).toEqual([['e1', 'Hi\nthere']]);
    expect(container.querySelector('textarea')).toBeNull();
    expect(container.querySelector('.sl-el')).not.toBeNull();
  });

  it('reports the text unchanged when nothing was typed', () => {
    const { container, onEditEl } = draw({ slide: slideOf(el({ text: 'Same' })) });
    fireEvent.doubleClick(container.querySelector('.sl-el')!);
    fireEvent.blur(container.querySelector('textarea')!);
    expect(onEditEl).toHaveBeenCalledWith('e1', 'Same');
  });

  it('keeps the typed text when the canvas goes away with the field still open', () => {
    const { container, onEditEl, unmount } = draw({ slide: slideOf(el({ text: 'a' })) });
    fireEvent.doubleClick(container.querySelector('.sl-el')!);
    fireEvent.change(container.querySelector('textarea')!, { target: { value: 'typed' } });
    unmount();
    expect(onEditEl.mock.calls).toEqual([['e1', 'typed']]);
  });

  it('images and shapes are not retyped', () => {
    const { container } = draw({ slide: slideOf(el({ type: 'shape', shape: 'rect' })) });
    fireEvent.doubleClick(container.querySelector('.sl-el-wrap')!);
    expect(container.querySelector('textarea')).toBeNull();
  });
});
