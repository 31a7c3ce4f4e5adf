import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import type { DeckBody, SlideElement } from '../documents/types';
import type { SlidesActions } from './actions';
import { PresentationRibbon } from './PresentationRibbon';

afterEach(cleanup);

const base = { x: 10, y: 10, w: 40, size: 0, weight: 400, color: '', align: 'left' as const, text: '' };
const selections: Record<string, SlideElement | null> = {
  'no element': null,
  'a text box': { ...base, id: 'e1', type: 'text', text: 'Hi', size: 32, weight: 700, align: 'center' },
  'a shape': { ...base, id: 'e2', type: 'shape', shape: 'rect', h: 25, fill: '#ff321740', stroke: '#ff3217', strokeWidth: 3 },
  'an image': { ...base, id: 'e3', type: 'image', src: 'data:image/png;base64,AA', h: 50 },
};

const deckOf = (n: number): DeckBody => ({
  theme: 'stage',
  font: '',
  slides: Array.from({ length: n }, (_, i) => ({ id: `s${i}`, bg: '#0d0d12', elements: [] })),
});

function fakeActions(selectedEl: SlideElement | null, over: Partial<SlidesActions> = {}): SlidesActions {
  const fn = () => vi.fn();
  return {
    back: fn(), saveAs: fn(), exportText: fn(), sendToLettra: fn(), cloudSync: fn(), addSlide: fn(), dupSlide: fn(),
    delSlide: fn(), moveSlide: fn(), addText: fn(), addImage: vi.fn(async () => undefined), addShape: fn(), setSlideBg: fn(),
    setTheme: fn(), present: fn(), toggleBold: fn(), toggleItalic: fn(), setAlign: fn(), bumpSize: fn(), setColor: fn(),
    setFont: fn(), setShapeFill: fn(), setShapeStroke: fn(), setShapeStrokeWidth: fn(), delEl: fn(), selectedEl, ...over,
  };
}

function draw(selectedEl: SlideElement | null, { n = 3, cur = 1, over = {} as Partial<SlidesActions> } = {}) {
  const actions = fakeActions(selectedEl, over);
  const deck = deckOf(n);
  const view = render(
    <PresentationRibbon
      title="Talk"
      onTitleChange={vi.fn()}
      presetLabel="Sermon"
      themeAccent="#ffb020"
      status="Saved"
      body={deck}
      cur={cur}
      slide={deck.slides[cur]}
      actions={actions}
    />,
  );
  return { ...view, actions };
}

const group = (label: string) => screen.queryByRole('group', { name: label });
// A control by its hover text, or by its name when it shows no other.
const btn = (scope: HTMLElement, name: string) =>
  (within(scope).queryByTitle(name) ?? within(scope).getByRole('button', { name })) as HTMLButtonElement;
const disabled = (scope: HTMLElement, name: string) => btn(scope, name).disabled;

describe('the Home tab per selection', () => {
  it.each([
    // [selection, dimmed, shape groups shown]
    ['no element', true, false],
    ['a text box', false, false],
    ['a shape', false, true],
    ['an image', false, false],
  ])('with %s: Font, Format and Colour dimmed %s, Shape fill and Stroke shown %s', (name, dimmed, shapeGroups) => {
    draw(selections[name]);
    for (const label of ['Font', 'Format', 'Colour']) {
      expect(group(label)!.classList.contains('is-disabled')).toBe(dimmed);
    }
    expect(disabled(group('Font')!, 'Smaller text')).toBe(dimmed);
    expect(disabled(group('Font')!, 'Bigger text')).toBe(dimmed);
    for (const t of ['Bold', 'Italic', 'Align left', 'Align centre', 'Align right']) expect(disabled(group('Format')!, t)).toBe(dimmed);
    expect(within(group('Colour')!).getAllByRole('button').every((b) => (b as HTMLButtonElement).disabled === dimmed)).toBe(true);
    expect(!!group('Shape fill')).toBe(shapeGroups);
    expect(!!group('Stroke')).toBe(shapeGroups);
    // The font picker always opens; without a selection it names System UI.
    expect(within(group('Font')!).getByTitle('Font').textContent).toContain('System UI');
  });

  it('marks Bold and the alignment of the selected text box', () => {
    draw(selections['a text box']);
    const format = group('Format')!;
    expect(btn(format, 'Bold').classList.contains('is-on')).toBe(true);
    expect(btn(format, 'Italic').classList.contains('is-on')).toBe(false);
    expect(btn(format, 'Align centre').classList.contains('is-on')).toBe(true);
    expect(btn(format, 'Align left').classList.contains('is-on')).toBe(false);
  });

  it.each([
    // [slides, current, Delete disabled, Up disabled, Down disabled]
    [1, 0, true, true, true],
    [3, 0, false, true, false],
    [3, 1, false, false, false],
    [3, 2, false, false, true],
  ])('on a deck of %d slides at slide %d: Delete %s, Up %s, Down %s', (n, cur, del, up, down) => {
    draw(null, { n, cur });
    const slide = group('Slide')!;
    expect([disabled(slide, 'Delete'), disabled(slide, 'Up'), disabled(slide, 'Down')]).toEqual([del, up, down]);
  });

  it('calls the slide and size members with their arguments', () => {
    const { actions } = draw(selections['a text box']);
    fireEvent.click(btn(group('Slide')!, 'Down'));
    fireEvent.click(btn(group('Font')!, 'Smaller text'));
    fireEvent.click(btn(group('Font')!, 'Bigger text'));
    fireEvent.click(btn(group('Colour')!, '#0071e3'));
    expect(actions.moveSlide).toHaveBeenCalledWith(1);
    expect(vi.mocked(actions.bumpSize).mock.calls).toEqual([[-4], [4]]);
    expect(actions.setColor).toHaveBeenCalledWith('#0071e3');
  });
});

describe('a selected shape', () => {
  it.each([
    // [strokeWidth, label, "−" gives, "+" gives]
    [3, '3.0', 2.5, 3.5],
    [undefined, '2.0', 1.5, 2.5],
    [0.5, '0.5', 0.5, 1],
    [2.5, '2.5', 2, 3],
  ])('stroke width %s reads %s; thinner gives %s, thicker %s, the middle resets to 2', (w, label, thinner, thicker) => {
    const shape = { ...selections['a shape']!, strokeWidth: w };
    const { actions } = draw(shape);
    const stroke = group('Stroke')!;
    expect(btn(stroke, 'Reset stroke width').textContent).toBe(label);
    fireEvent.click(btn(stroke, 'Thinner stroke'));
    fireEvent.click(btn(stroke, 'Thicker stroke'));
    fireEvent.click(btn(stroke, 'Reset stroke width'));
    expect(vi.mocked(actions.setShapeStrokeWidth).mock.calls).toEqual([[thinner], [thicker], [2]]);
  });

  it('fills with a colour at 25 % or with nothing, and strokes with the plain colour', () => {
    const { actions } = draw(selections['a shape']);
    fireEvent.click(btn(group('Shape fill')!, '#0071e3'));
    fireEvent.click(btn(group('Shape fill')!, 'No fill'));
    fireEvent.click(btn(group('Stroke')!, '#1a9e4b'));
    expect(vi.mocked(actions.setShapeFill).mock.calls).toEqual([['#0071e340'], ['transparent']]);
    expect(actions.setShapeStroke).toHaveBeenCalledWith('#1a9e4b');
  });
});

describe('the tab row and the other tabs', () => {
  const openTab = (name: string) => fireEvent.click(screen.getByRole('tab', { name }));

  it('draws the badge in the theme accent and opens one tab at a time', () => {
    draw(null);
    const badge = screen.getByText('Sermon');
    expect(badge.getAttribute('style')).toContain('color: rgb(255, 176, 32)');
    expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual(['Home', 'Insert', 'Design', 'View', 'Present']);
    expect(screen.getByRole('tab', { name: 'Home' }).classList.contains('is-on')).toBe(true);
    openTab('Design');
    expect(group('Slide')).toBeNull();
    expect(group('Theme')).not.toBeNull();
    expect(screen.getByRole('button', { name: /Stage/ }).classList.contains('is-on')).toBe(true);
  });

  it('Insert adds text, images and shapes and sets backgrounds; its custom field stays shown across tabs', () => {
    const { actions } = draw(null);
    openTab('Insert');
    fireEvent.click(screen.getByRole('button', { name: 'Text box' }));
    fireEvent.click(screen.getByTitle('Pick an image from your computer'));
    for (const s of ['Rectangle', 'Circle', 'Line', 'Arrow']) fireEvent.click(screen.getByRole('button', { name: s }));
    fireEvent.click(btn(group('Slide background')!, '#fff3e0'));
    expect(actions.addText).toHaveBeenCalled();
    expect(actions.addImage).toHaveBeenCalled();
    expect(vi.mocked(actions.addShape).mock.calls).toEqual([['rect'], ['circle'], ['line'], ['arrow']]);
    expect(actions.setSlideBg).toHaveBeenCalledWith('#fff3e0');
    fireEvent.click(screen.getByRole('button', { name: 'Custom…' }));
    const field = screen.getByLabelText('Custom background') as HTMLInputElement;
    expect(field.value).toBe('#0d0d12');
    fireEvent.change(field, { target: { value: '#123456' } });
    expect(actions.setSlideBg).toHaveBeenLastCalledWith('#123456');
    openTab('Home');
    openTab('Insert');
    expect(screen.getByRole('button', { name: 'Hide custom' })).toBeTruthy();
  });

  it('View has only the two disabled zoom buttons', () => {
    draw(null);
    openTab('View');
    const win = group('Window')!;
    expect(within(win).getAllByRole('button').map((b) => [b.textContent, (b as HTMLButtonElement).disabled, b.title])).toEqual([
      ['Zoom in', true, 'Zoom — coming next'],
      ['Zoom out', true, 'Zoom — coming next'],
    ]);
  });

  it.each([
    [true, ['Start from current slide', 'Export outline (.txt)', 'Send to Lettra', 'Save to…']],
    [false, ['Start from current slide', 'Export outline (.txt)', 'Save to…']],
  ])('Present (send available: %s) holds %j', (send, labels) => {
    draw(null, { over: send ? {} : { sendToLettra: undefined } });
    openTab('Present');
    expect(within(group('Presentation')!).getAllByRole('button').map((b) => b.textContent)).toEqual(labels);
  });
});
