import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { DeckBody, Document, RavelleDocument } from '../documents/types';
import { SlidesEditor } from './SlidesEditor';

// What the editor writes: always a whole deck.
const writes: Array<RavelleDocument & { body: DeckBody }> = [];
const fonts = vi.hoisted(() => ({ load: vi.fn() }));
vi.mock('../editor-kit/fonts/webFonts', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../editor-kit/fonts/webFonts')>()),
  loadWebFont: fonts.load,
}));
vi.mock('../documents/model', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/model')>()),
  saveDocument: vi.fn(async (doc: RavelleDocument & { body: DeckBody }) => {
    writes.push(structuredClone(doc));
  }),
}));
vi.mock('../host/native', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../host/native')>()),
  pickSaveTarget: vi.fn(async () => '/home/u/Pelmora Marlune/Talk.wypres'),
}));

const deck = (): DeckBody => ({
  theme: 'clean',
  font: '',
  slides: [
    { id: 'sA', bg: '#ffffff', elements: [{ id: 'eT', type: 'text', x: 10, y: 10, w: 40, text: 'Title', size: 32, weight: 400, color: '', align: 'left' }] },
    { id: 'sB', bg: '#ffffff', elements: [], notes: 'B notes' },
  ],
});

function ravelle(over: Partial<RavelleDocument> = {}): RavelleDocument {
  return { id: 'd1', kind: 'ravelle', preset: 'presentation', title: 'Talk', updated: 1, path: '/home/u/Talk.wypres', cloud: false, body: deck(), ...over };
}

function open(doc: RavelleDocument, onBack = vi.fn(), onOpenDoc: (d: Document) => void = vi.fn()) {
  const view = render(<SlidesEditor doc={doc} onBack={onBack} onOpenDoc={onOpenDoc} />);
  return { ...view, onBack, onOpenDoc };
}

const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const status = () => screen.getByRole('status').textContent;
const counter = () => document.querySelector('.sl-counter')!.textContent;
const button = (name: string) => screen.getByRole('button', { name });
/** Opens a ribbon tab. */
const tab = (name: string) => fireEvent.click(screen.getByRole('tab', { name }));
const stageBox = () => document.querySelector('.sl-stage .sl-el') as HTMLElement;

function pointer(target: Element, type: string, x: number, y: number) {
  const e = new MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y });
  Object.defineProperty(e, 'pointerId', { value: 1 });
  target.dispatchEvent(e);
}

beforeEach(() => {
  writes.length = 0;
  fonts.load.mockClear();
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('SlidesEditor', () => {
  it('asks the font loader for each family the opened deck names, once each', () => {
    const el = deck().slides[0].elements[0];
    const body = deck();
    body.slides[0].elements = [{ ...el, id: 'e1', font: 'Great Vibes' }, { ...el, id: 'e2' }, { ...el, id: 'e3', font: 'Tangerine' }];
    body.slides[1].elements = [{ ...el, id: 'e4', font: 'Great Vibes' }, { ...el, id: 'e5', font: 'System Serif' }];
    open(ravelle({ body }));
    expect(fonts.load.mock.calls).toEqual([['Great Vibes'], ['Tangerine'], ['System Serif']]);
  });

  it('a new presentation keeps its opening status through a title edit, then an edit shows Editing… and the no-path status', async () => {
    open(ravelle({ path: null, title: '' }));
    expect(status()).toBe('Saves to your computer — pick a location');
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: 'Pitch' } });
    await wait(700);
    expect(status()).toBe('Saves to your computer — pick a location');
    fireEvent.click(button('New'));
    expect(status()).toBe('Editing…');
    await wait(600);
    expect(status()).toBe('Not saved — choose a location');
    expect(writes).toHaveLength(0);
  });

  it('a saved presentation is rewritten 600 ms after opening, and an edit burst is written once', async () => {
    const doc = ravelle();
    open(doc);
    expect(status()).toBe('Editing…');
    await wait(600);
    expect(status()).toBe('Saved · Talk.wypres');
    expect(writes).toHaveLength(1);
    writes.length = 0;
    const box = stageBox();
    act(() => {
      pointer(box, 'pointerdown', 100, 100);
      for (let i = 1; i <= 30; i += 1) pointer(box, 'pointermove', 100 + i * 7.6, 100);
      pointer(box, 'pointerup', 328, 100);
    });
    await wait(599);
    expect(writes).toHaveLength(0);
    await wait(1);
    expect(writes).toHaveLength(1);
    expect(writes[0].body.slides[0].elements[0].x).toBeCloseTo(40, 9);
    expect(doc.title).toBe('Talk');
  });

  it.each([
    ['a text', 'not a deck'],
    ['a number', 7],
    ['a list', [1]],
  ])('a body that is %s is not written over at opening, only after a real edit', async (_what, body) => {
    const doc = ravelle({ body: body as unknown as DeckBody });
    open(doc);
    await wait(2000);
    expect(writes).toHaveLength(0);
    expect(doc.body).toEqual(body);
    fireEvent.click(button('New'));
    await wait(600);
    expect(writes).toHaveLength(1);
  });

  it('moves within one drawing build on each other', () => {
    open(ravelle());
    const box = stageBox();
    tab('Insert');
    fireEvent.click(button('Rectangle'));
    tab('Home');
    // All inside one act: React draws once, after the last step.
    act(() => {
      pointer(box, 'pointerdown', 100, 100);
      pointer(box, 'pointermove', 176, 100);
      fireEvent.click(button('Bold'));
    });
    const els = document.querySelectorAll('.sl-stage .sl-canvas > *');
    expect(els).toHaveLength(2);
    expect((els[0] as HTMLElement).style.left).toBe('20%');
    expect((els[0] as HTMLElement).style.fontWeight).toBe('700');
  });

  it('the counter and tools follow the current slide', () => {
    open(ravelle());
    expect(counter()).toBe('Slide 1 of 2');
    const up = screen.getAllByRole('button', { name: '↑' })[0] as HTMLButtonElement;
    expect(up.disabled).toBe(true);
    fireEvent.click(screen.getByLabelText('Slide 2'));
    expect(counter()).toBe('Slide 2 of 2');
    expect((screen.getAllByRole('button', { name: '↓' })[0] as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByLabelText('Speaker notes') as HTMLTextAreaElement).value).toBe('B notes');
    fireEvent.click(screen.getAllByRole('button', { name: '↑' })[0]);
    expect(counter()).toBe('Slide 1 of 2');
    expect(document.querySelector('.sl-thumb.is-cur .sl-thumb-n')!.textContent).toBe('1');
    expect((screen.getByLabelText('Speaker notes') as HTMLTextAreaElement).value).toBe('B notes');
  });

  it('a deck without slides opens with one and is not counted as an edit', async () => {
    open(ravelle({ path: null, body: { theme: 'stage', font: '', slides: [] } }));
    expect(counter()).toBe('Slide 1 of 1');
    expect(document.querySelector('.sl-stage .sl-canvas')).not.toBeNull();
    await wait(700);
    expect(status()).toBe('Saves to your computer — pick a location');
  });

  it('keeps the text still being typed when Back is pressed', async () => {
    const { onBack } = open(ravelle());
    await wait(600);
    writes.length = 0;
    fireEvent.doubleClick(stageBox());
    const field = document.querySelector('textarea.sl-el-edit') as HTMLTextAreaElement;
    field.focus();
    fireEvent.change(field, { target: { value: 'Typed title' } });
    await act(async () => {
      fireEvent.click(button('Back'));
    });
    await wait(0);
    expect(onBack).toHaveBeenCalledTimes(1);
    expect(writes).toHaveLength(1);
    expect(writes[0].body.slides[0].elements[0].text).toBe('Typed title');
  });

  it('keeps the text still being typed when the tab closes, and saves it when the wait ends', async () => {
    const { unmount } = open(ravelle());
    await wait(600);
    writes.length = 0;
    fireEvent.doubleClick(stageBox());
    fireEvent.change(document.querySelector('textarea.sl-el-edit')!, { target: { value: 'Closing' } });
    unmount();
    await wait(600);
    expect(writes.map((d) => d.body.slides[0].elements[0].text)).toEqual(['Closing']);
  });

  it('Send to Lettra with an emptied title opens a "Presentation" with one heading per slide', () => {
    const { onOpenDoc } = open(ravelle({ title: '' }));
    expect((screen.getByLabelText('Title') as HTMLInputElement).value).toBe('Untitled presentation');
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: '' } });
    tab('Present');
    fireEvent.click(button('Send to Lettra'));
    expect(onOpenDoc).toHaveBeenCalledWith(
      expect.objectContaining({ kind: 'lettra', title: 'Presentation', path: null, body: '<h2>Title</h2><h2>Slide 2</h2>' }),
    );
  });

  it('"Save to…" gives the document its path and writes the working deck', async () => {
    const doc = ravelle({ path: null, title: '' });
    open(doc);
    tab('Insert');
    fireEvent.click(button('Text box'));
    tab('Present');
    await act(async () => {
      fireEvent.click(button('Save to…'));
    });
    expect(status()).toBe('Saved · Talk.wypres');
    expect(writes[0]).toMatchObject({ title: 'Untitled presentation', path: '/home/u/Pelmora Marlune/Talk.wypres' });
    expect(doc.path).toBe(null);
    expect(writes[0].body.slides[0].elements).toHaveLength(2);
  });
});
