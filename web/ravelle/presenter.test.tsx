import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { DeckBody, RavelleDocument } from '../documents/types';
import { presenterKey, presenterStep, type PresenterOp } from './presenter';
import { SlidesEditor } from './SlidesEditor';

vi.mock('../documents/model', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/model')>()),
  saveDocument: vi.fn(async () => undefined),
}));

describe('presenter steps', () => {
  it.each([
    // [presenting, op, slides, presenting after]
    [2, 'next', 5, 3],
    [4, 'next', 5, 4],
    [0, 'previous', 5, 0],
    [3, 'previous', 5, 2],
    [0, 'next', 1, 0],
    [0, 'previous', 1, 0],
    [3, 'close', 5, null],
  ] as [number, PresenterOp, number, number | null][])('%d, %s on %d slides → %s', (p, op, n, after) => {
    expect(presenterStep({ presenting: p, notesShown: true }, op, n)).toEqual({ presenting: after, notesShown: true });
  });

  it('toggles the notes and nothing else', () => {
    expect(presenterStep({ presenting: 1, notesShown: true }, 'toggleNotes', 3)).toEqual({ presenting: 1, notesShown: false });
  });

  it.each([
    ['ArrowRight', 'next'],
    [' ', 'next'],
    ['ArrowLeft', 'previous'],
    ['Escape', 'close'],
    ['Enter', null],
    ['ArrowDown', null],
    ['a', null],
  ])('the key %j is %s', (key, op) => {
    expect(presenterKey(key)).toBe(op);
  });
});

const deck = (): DeckBody => ({
  theme: 'clean',
  font: '',
  slides: ['one', 'two', 'three'].map((t, i) => ({
    id: `s${i}`,
    bg: '#ffffff',
    elements: [{ id: `e${i}`, type: 'text', x: 10, y: 10, w: 40, text: t, size: 32, weight: 400, color: '', align: 'left' }],
    notes: i === 1 ? 'line one\nline two' : i === 2 ? '' : undefined,
  })),
});

function openEditor() {
  const doc: RavelleDocument = { id: 'd', kind: 'ravelle', preset: '', title: 'T', updated: 0, path: null, cloud: false, body: deck() };
  return render(<SlidesEditor doc={doc} onBack={vi.fn()} />);
}

const overlay = () => document.querySelector('.sl-present') as HTMLElement | null;
const shownText = () => overlay()?.querySelector('.sl-canvas .sl-el')?.textContent;
const count = () => overlay()?.querySelector('.sl-present-count')?.textContent;
const key = (k: string) => act(() => void fireEvent.keyDown(window, { key: k }));
const present = () => {
  fireEvent.click(screen.getByRole('tab', { name: 'Present' }));
  fireEvent.click(screen.getByRole('button', { name: 'Start from current slide' }));
};
const bar = (name: string) => fireEvent.click(screen.getByRole('button', { name }));

let visible = true;
beforeEach(() => {
  visible = true;
  // jsdom lays nothing out; a drawn overlay has boxes, one in a hidden tab has none.
  vi.spyOn(HTMLElement.prototype, 'getClientRects').mockImplementation(
    () => (visible ? [{}] : []) as unknown as DOMRectList,
  );
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('the presenter overlay', () => {
  it('opens at the current slide and leaves the editor where it was', () => {
    openEditor();
    fireEvent.click(screen.getByLabelText('Slide 2'));
    present();
    expect(shownText()).toBe('two');
    expect(count()).toBe('2 / 3');
    key(' ');
    key('ArrowRight');
    key('ArrowRight');
    expect(count()).toBe('3 / 3');
    key('ArrowLeft');
    expect(shownText()).toBe('two');
    key('Escape');
    expect(overlay()).toBeNull();
    expect(document.querySelector('.sl-counter')!.textContent).toBe('Slide 2 of 3');
  });

  it.each([
    ['the slide', true, () => fireEvent.click(overlay()!.querySelector('.sl-canvas')!)],
    ['the ground', true, () => fireEvent.click(overlay()!)],
    ['Esc', true, () => bar('Esc')],
    ['the bar between its buttons', false, () => fireEvent.click(overlay()!.querySelector('.sl-present-count')!)],
    ['the notes panel', false, () => fireEvent.click(overlay()!.querySelector('.sl-present-notes')!)],
    ['›', false, () => bar('›')],
  ] as [string, boolean, () => void][])('a click on %s closes it: %s', (_, closes, click) => {
    openEditor();
    fireEvent.click(screen.getByLabelText('Slide 2'));
    present();
    click();
    expect(overlay() === null).toBe(closes);
  });

  it('shows notes only for a slide that has them, with their line breaks, while Notes is on', () => {
    openEditor();
    present();
    expect(overlay()!.querySelector('.sl-present-notes')).toBeNull();
    bar('›');
    expect(overlay()!.querySelector('.sl-present-notes p')!.textContent).toBe('line one\nline two');
    bar('›');
    expect(overlay()!.querySelector('.sl-present-notes')).toBeNull();
    bar('‹');
    bar('Notes');
    expect(overlay()!.querySelector('.sl-present-notes')).toBeNull();
    expect(screen.getByRole('button', { name: 'Notes' }).classList.contains('is-on')).toBe(false);
    key('Escape');
    // Notes stay off for the next presentation from this editor.
    present();
    bar('›');
    expect(overlay()!.querySelector('.sl-present-notes')).toBeNull();
  });

  it('takes the focus out of any field, so Space does not type into the deck', () => {
    openEditor();
    const notes = screen.getByLabelText('Speaker notes') as HTMLTextAreaElement;
    notes.focus();
    present();
    expect(document.activeElement).not.toBe(notes);
    const space = new KeyboardEvent('keydown', { key: ' ', bubbles: true, cancelable: true });
    act(() => void window.dispatchEvent(space));
    expect(space.defaultPrevented).toBe(true);
  });

  it.each([
    ['Delete', null, 1],
    ['Backspace', null, 1],
    ['Delete', 'notes', 2],
    ['Backspace', 'title', 2],
  ])('%s with %s focused leaves %d elements', (k, focus, left) => {
    openEditor();
    fireEvent.click(screen.getByRole('tab', { name: 'Insert' }));
    fireEvent.click(screen.getByRole('button', { name: 'Rectangle' }));
    if (focus) (screen.getByLabelText(focus === 'notes' ? 'Speaker notes' : 'Title') as HTMLElement).focus();
    key(k);
    expect(document.querySelectorAll('.sl-stage .sl-canvas > *')).toHaveLength(left);
  });

  it('leaves the keys alone while its tab is hidden', () => {
    openEditor();
    present();
    visible = false;
    const right = new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true, cancelable: true });
    act(() => void window.dispatchEvent(right));
    expect(right.defaultPrevented).toBe(false);
    key('Escape');
    expect(count()).toBe('1 / 3');
    visible = true;
    key('Escape');
    expect(overlay()).toBeNull();
  });
});
