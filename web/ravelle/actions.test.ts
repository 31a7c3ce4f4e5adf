import { beforeEach, describe, expect, it, vi } from 'vitest';
import { resetDeckIdsForTests } from '../documents/ids';
import { slideThemes } from '../documents/presets';
import type { DeckBody, SlideElement } from '../documents/types';
import { MAX_DECK_ELEMENTS, MAX_DOCUMENT_CHARS, TooLargeEdit } from '../documents/openLimits';
import { createSlidesOperations, createStageOperations, selectedElement, type SlidesHost, type SlidesState } from './actions';
import { deckIds, openDeck } from './deck';

const text = (id: string, over: Partial<SlideElement> = {}): SlideElement => ({
  id, type: 'text', x: 10, y: 10, w: 40, text: id, size: 32, weight: 400, color: '', align: 'left', ...over,
});
const shape = (id: string, over: Partial<SlideElement> = {}): SlideElement => ({
  ...text(id), type: 'shape', shape: 'rect', text: '', size: 0, h: 25, fill: 'transparent', stroke: '#16161a', ...over,
});

function smallDeck(theme = 'stage'): DeckBody {
  return {
    theme,
    font: slideThemes.stage.font,
    slides: [
      { id: 'sA', bg: '#000000', elements: [text('eT'), shape('eS', { strokeWidth: 3 })], notes: 'first' },
      { id: 'sB', bg: '#111111', elements: [text('eU')] },
      { id: 'sC', bg: '#222222', elements: [] },
    ],
  };
}

function harness(over: Partial<SlidesState> = {}, hostOver: Partial<SlidesHost> = {}) {
  let state: SlidesState = { deck: smallDeck(), current: 0, selected: null, presenting: null, notesShown: true, ...over };
  const edits: DeckBody[] = [];
  const host: SlidesHost = {
    get: () => state,
    set: (patch) => {
      state = { ...state, ...patch };
    },
    edit: (deck, patch = {}) => {
      edits.push(deck);
      state = { ...state, ...patch, deck };
    },
    title: () => '',
    back: vi.fn(),
    saveAs: vi.fn(),
    cloudSync: vi.fn(),
    pickImage: vi.fn(async () => 'data:image/png;base64,AAAA'),
    exportOutline: vi.fn(async () => true),
    exportFailed: vi.fn(),
    refuse: vi.fn(),
    sendToLettra: vi.fn(),
    ...hostOver,
  };
  const ops = createSlidesOperations(host);
  const stage = createStageOperations(host);
  return { ops, stage, host, edits, get state() { return state; } };
}

const ids = (deck: DeckBody) => deck.slides.map((s) => s.id);

beforeEach(() => resetDeckIdsForTests());

describe('slide operations', () => {
  it.each([
    // [what, current before, operation, slide ids after (new ones as "*"), current after]
    ['New on slide 2 of 3 inserts after it', 1, (o) => o.addSlide(), ['sA', 'sB', '*', 'sC'], 1],
    ['New on the last slide appends', 2, (o) => o.addSlide(), ['sA', 'sB', 'sC', '*'], 2],
    ['Duplicate on slide 1 inserts the copy after it', 0, (o) => o.dupSlide(), ['sA', '*', 'sB', 'sC'], 0],
    ['Delete slide 1 of 3 keeps index 0 current', 0, (o) => o.delSlide(), ['sB', 'sC'], 0],
    ['Delete slide 3 of 3 makes slide 2 current', 2, (o) => o.delSlide(), ['sA', 'sB'], 1],
    ['Down on slide 1 moves it to 2, still current', 0, (o) => o.moveSlide(1), ['sB', 'sA', 'sC'], 1],
    ['Up on slide 3 moves it to 2', 2, (o) => o.moveSlide(-1), ['sA', 'sC', 'sB'], 1],
    ['Up on the first slide does nothing', 0, (o) => o.moveSlide(-1), ['sA', 'sB', 'sC'], 0],
    ['Down on the last slide does nothing', 2, (o) => o.moveSlide(1), ['sA', 'sB', 'sC'], 2],
  ] as [string, number, (o: ReturnType<typeof createSlidesOperations>) => void, string[], number][])(
    '%s',
    (_, current, run, after, currentAfter) => {
      const h = harness({ current });
      run(h.ops);
      const got = ids(h.state.deck);
      expect(got.map((id, i) => (after[i] === '*' ? '*' : id))).toEqual(after);
      expect(h.state.current).toBe(currentAfter);
      expect(h.edits.length).toBe(got.join() === 'sA,sB,sC' ? 0 : 1);
    },
  );

  it('a new slide is empty in the theme background, with an id the deck does not hold', () => {
    const h = harness({ current: 1 });
    h.ops.addSlide();
    const added = h.state.deck.slides[2];
    expect(added).toEqual({ id: added.id, bg: '#0d0d12', elements: [] });
    expect(added.id).toMatch(/^s[0-9a-z]+n$/);
    expect(deckIds(smallDeck()).has(added.id)).toBe(false);
  });

  it('a duplicate copies elements (same ids) and notes, shares nothing, and takes a fresh random id', () => {
    const h = harness();
    h.ops.dupSlide();
    const [orig, copy] = h.state.deck.slides;
    expect(copy.id).toMatch(/^s[0-9a-z]{6}$/);
    expect(copy.id).not.toBe('sA');
    expect(copy.elements.map((e) => e.id)).toEqual(['eT', 'eS']);
    expect(copy.notes).toBe('first');
    expect(copy.elements[0]).not.toBe(orig.elements[0]);
    expect(copy.elements[0]).toEqual(orig.elements[0]);
  });

  it('a deck of one slide keeps it on Delete', () => {
    const h = harness({ deck: { ...smallDeck(), slides: [smallDeck().slides[0]] } });
    h.ops.delSlide();
    expect(ids(h.state.deck)).toEqual(['sA']);
    expect(h.edits).toHaveLength(0);
  });

  it('a slide change keeps the selection id, which selects nothing on a slide without it', () => {
    const h = harness({ selected: 'eT' });
    h.ops.moveSlide(1);
    expect(h.state.selected).toBe('eT');
    expect(selectedElement(h.state)).toEqual(expect.objectContaining({ id: 'eT' }));
    h.stage.goTo(0);
    expect(h.state.selected).toBeNull();
  });

  it('leaves every earlier deck as it was', () => {
    const h = harness({ selected: 'eT' });
    const before = structuredClone(h.state.deck);
    const first = h.state.deck;
    h.ops.addSlide();
    h.ops.toggleBold();
    h.ops.setSlideBg('#fff3e0');
    h.stage.canvasFor('sA').onMoveEl('eT', 50, 60);
    expect(first).toEqual(before);
    // Slides an edit did not touch are shared, so their thumbnails need no redraw.
    expect(h.state.deck.slides[2]).toBe(first.slides[1]);
  });
});

describe('adding elements', () => {
  it('Text box appends the theme text box to the current slide and selects it', () => {
    const h = harness({ current: 1 });
    h.ops.addText();
    const els = h.state.deck.slides[1].elements;
    const added = els[els.length - 1];
    expect(added).toEqual({
      id: added.id, type: 'text', text: 'Text', x: 30, y: 44, w: 40, size: 32, weight: 400, color: '#f5f5f7', align: 'center',
    });
    expect(h.state.selected).toBe(added.id);
  });

  it.each([
    ['rect', '#ffb02040'],
    ['circle', '#ffb02040'],
    ['line', 'transparent'],
    ['arrow', 'transparent'],
  ] as const)('a %s shape in the stage theme', (kind, fill) => {
    const h = harness();
    h.ops.addShape(kind);
    const added = h.state.deck.slides[0].elements[2];
    expect(added).toEqual({
      id: added.id, type: 'shape', shape: kind, x: 30, y: 35, w: 40, h: 25, fill, stroke: '#ffb020', strokeWidth: 3,
      text: '', size: 0, weight: 400, color: '', align: 'left',
    });
    expect(added.id).toMatch(/^e[0-9a-z]{6}$/);
    expect(h.state.selected).toBe(added.id);
  });

  it('a shape in an unknown theme takes the brand red', () => {
    const h = harness({ deck: smallDeck('nope') });
    h.ops.addShape('rect');
    expect(h.state.deck.slides[0].elements[2]).toMatchObject({ fill: '#ff321740', stroke: '#ff3217' });
  });

  it('an image goes to the slide current when the action began, found by its id after the slides moved', async () => {
    let answer!: (v: string | null) => void;
    const h = harness({ current: 1 }, { pickImage: () => new Promise((r) => (answer = r)) });
    const pending = h.ops.addImage();
    h.ops.moveSlide(-1); // slide B is now first
    h.stage.goTo(2);
    answer('data:image/png;base64,QUJD');
    await pending;
    const b = h.state.deck.slides.find((s) => s.id === 'sB')!;
    const img = b.elements[b.elements.length - 1];
    expect(img).toEqual({
      id: img.id, type: 'image', src: 'data:image/png;base64,QUJD', x: 20, y: 20, w: 60, h: 50, text: '', size: 0, weight: 400,
      color: '', align: 'left',
    });
    expect(h.state.selected).toBe(img.id);
    expect(h.state.current).toBe(2);
  });

  it.each([
    ['a cancelled dialog', async () => null],
    ['an empty answer', async () => ''],
    ['a failed command', async () => Promise.reject('no dialog')],
  ])('%s adds nothing and keeps the selection', async (_, pickImage) => {
    const h = harness({ selected: 'eT' }, { pickImage });
    await h.ops.addImage();
    expect(h.edits).toHaveLength(0);
    expect(h.state.selected).toBe('eT');
  });

  it('an image whose slide was deleted meanwhile is dropped', async () => {
    let answer!: (v: string | null) => void;
    const h = harness({ current: 2 }, { pickImage: () => new Promise((r) => (answer = r)) });
    const pending = h.ops.addImage();
    h.ops.delSlide();
    answer('data:image/png;base64,QUJD');
    await pending;
    expect(h.edits).toHaveLength(1);
  });
});

describe('element formatting', () => {
  const on = (el: SlideElement, run: (o: ReturnType<typeof createSlidesOperations>) => void) => {
    const h = harness({ deck: { ...smallDeck(), slides: [{ id: 'sA', bg: '#fff', elements: [el] }] }, selected: el.id });
    run(h.ops);
    return h.state.deck.slides[0].elements[0];
  };

  it.each([
    ['Bold on 400', text('e', { weight: 400 }), (o) => o.toggleBold(), { weight: 700 }],
    ['Bold on 600', text('e', { weight: 600 }), (o) => o.toggleBold(), { weight: 700 }],
    ['Bold on 700', text('e', { weight: 700 }), (o) => o.toggleBold(), { weight: 400 }],
    ['Bold on 800', text('e', { weight: 800 }), (o) => o.toggleBold(), { weight: 400 }],
    ['Italic without italic', text('e'), (o) => o.toggleItalic(), { italic: true }],
    ['Italic on italic', text('e', { italic: true }), (o) => o.toggleItalic(), { italic: false }],
    ['Align right', text('e'), (o) => o.setAlign('right'), { align: 'right' }],
    ['A− on 12', text('e', { size: 12 }), (o) => o.bumpSize(-4), { size: 10 }],
    ['A+ on 158', text('e', { size: 158 }), (o) => o.bumpSize(4), { size: 160 }],
    ['A+ on 160', text('e', { size: 160 }), (o) => o.bumpSize(4), { size: 160 }],
    ['A+ on a shape', shape('e'), (o) => o.bumpSize(4), { size: 10 }],
    ['colour', text('e'), (o) => o.setColor('#0071e3'), { color: '#0071e3' }],
    ['colour on a shape', shape('e'), (o) => o.setColor('#0071e3'), { color: '#0071e3' }],
    ['font', text('e'), (o) => o.setFont('Lora'), { font: 'Lora' }],
    ['fill', shape('e'), (o) => o.setShapeFill('#0071e340'), { fill: '#0071e340' }],
    ['stroke', shape('e'), (o) => o.setShapeStroke('#1a9e4b'), { stroke: '#1a9e4b' }],
    ['stroke width', shape('e'), (o) => o.setShapeStrokeWidth(2.5), { strokeWidth: 2.5 }],
  ] as [string, SlideElement, (o: ReturnType<typeof createSlidesOperations>) => void, Partial<SlideElement>][])(
    '%s',
    (_, el, run, expected) => {
      expect(on(el, run)).toEqual({ ...el, ...expected });
    },
  );

  it('without a selection no formatting member changes anything', () => {
    const h = harness({ selected: null });
    const o = h.ops;
    [o.toggleBold, o.toggleItalic, () => o.setAlign('right'), () => o.bumpSize(4), () => o.setColor('#fff'),
      () => o.setFont('Lora'), () => o.setShapeFill('#fff'), () => o.setShapeStroke('#fff'), () => o.setShapeStrokeWidth(4),
      o.delEl].forEach((run) => run());
    expect(h.edits).toHaveLength(0);
  });

  it('a selection left on another slide selects nothing', () => {
    const h = harness({ current: 1, selected: 'eT' });
    expect(selectedElement(h.state)).toBeNull();
    h.ops.toggleBold();
    expect(h.edits).toHaveLength(0);
  });

  it('Remove element drops it from the current slide and clears the selection', () => {
    const h = harness({ selected: 'eS' });
    h.ops.delEl();
    expect(h.state.deck.slides[0].elements.map((e) => e.id)).toEqual(['eT']);
    expect(h.state.selected).toBeNull();
  });
});

describe('deck-wide and outward actions', () => {
  it('a theme sets the deck theme and font and keeps slide backgrounds; the next slide takes its background', () => {
    const h = harness({ current: 2 });
    h.ops.setTheme('paper');
    expect(h.state.deck).toMatchObject({ theme: 'paper', font: slideThemes.paper.font });
    expect(h.state.deck.slides.map((s) => s.bg)).toEqual(['#000000', '#111111', '#222222']);
    h.ops.addSlide();
    expect(h.state.deck.slides[3].bg).toBe('#faf8f4');
  });

  it('an unknown theme keeps the font', () => {
    const h = harness();
    h.ops.setTheme('nope');
    expect(h.state.deck).toMatchObject({ theme: 'nope', font: slideThemes.stage.font });
  });

  it('background and notes edit the current slide only', () => {
    const h = harness({ current: 1 });
    h.ops.setSlideBg('#e8f0ff');
    h.stage.setNotes('say hello');
    expect(h.state.deck.slides[1]).toMatchObject({ bg: '#e8f0ff', notes: 'say hello' });
    expect(h.state.deck.slides[0]).toMatchObject({ bg: '#000000', notes: 'first' });
    h.stage.setNotes('');
    expect(h.state.deck.slides[1].notes).toBe('');
  });

  it('present opens the presenter at the current slide without touching the deck', () => {
    const h = harness({ current: 2 });
    h.ops.present();
    expect(h.state.presenting).toBe(2);
    expect(h.edits).toHaveLength(0);
  });

  it('export and send use the title, or their own words when it is empty', () => {
    const h = harness();
    h.ops.exportText();
    h.ops.sendToLettra!();
    expect(h.host.exportOutline).toHaveBeenCalledWith('presentation', h.state.deck);
    expect(h.host.sendToLettra).toHaveBeenCalledWith('Presentation', h.state.deck);
    const named = harness({}, { title: () => 'Pitch' });
    named.ops.exportText();
    expect(named.host.exportOutline).toHaveBeenCalledWith('Pitch', named.state.deck);
  });

  it('a failed export write is reported; a cancelled one is not', async () => {
    const failed = harness({}, { exportOutline: vi.fn(async () => Promise.reject('Permission denied (os error 13)')) });
    failed.ops.exportText();
    await vi.waitFor(() => expect(failed.host.exportFailed).toHaveBeenCalledWith('Permission denied (os error 13)'));
    const cancelled = harness({}, { exportOutline: vi.fn(async () => false) });
    cancelled.ops.exportText();
    await Promise.resolve();
    expect(cancelled.host.exportFailed).not.toHaveBeenCalled();
  });

  it('has no Send to Lettra without a place to open it', () => {
    expect(harness({}, { sendToLettra: undefined }).ops.sendToLettra).toBeUndefined();
  });
});

describe('the canvas callbacks', () => {
  it('several moves between two drawings build on each other', () => {
    const h = harness();
    const cb = h.stage.canvasFor('sA');
    cb.onMoveEl('eT', 20, 20);
    cb.onResizeEl('eS', 50, 30);
    cb.onMoveEl('eT', 21, 22);
    expect(h.state.deck.slides[0].elements).toEqual([
      expect.objectContaining({ id: 'eT', x: 21, y: 22 }),
      expect.objectContaining({ id: 'eS', w: 50, h: 30 }),
    ]);
  });

  it('a text reported after the slide changed reaches its own slide', () => {
    const h = harness();
    const cb = h.stage.canvasFor('sA');
    h.stage.goTo(1);
    h.ops.moveSlide(1);
    cb.onEditEl('eT', 'kept');
    expect(h.state.deck.slides.find((s) => s.id === 'sA')!.elements[0].text).toBe('kept');
    expect(h.state.deck.slides.find((s) => s.id === 'sB')!.elements[0].text).toBe('eU');
  });
});

describe('opening a deck', () => {
  it('a deck with no slides opens with one new slide of its theme', () => {
    const deck = openDeck({ theme: 'paper', font: 'x', slides: [] });
    expect(deck.slides).toEqual([{ id: deck.slides[0].id, bg: '#faf8f4', elements: [] }]);
  });

  it.each([
    ['not an object', 'nonsense'],
    ['slides not a list', { theme: 'clean', slides: 7 }],
    ['slides of the wrong kind', { theme: 'clean', slides: [null, 3, 'x'] }],
  ])('a body that is %s opens with one slide', (_, body) => {
    const deck = openDeck(body);
    expect(deck.slides).toHaveLength(1);
    expect(deck.theme).toBe('clean');
  });

  it('repairs missing or repeated ids and element lists, keeping unknown members', () => {
    const deck = openDeck({
      theme: 'clean',
      extra: 1,
      slides: [
        { id: 'sX', bg: '#fff', elements: [{ id: 'e1', type: 'text', keep: true }, { id: 'e1' }, { type: 'text' }, 5] },
        { id: 'sX', elements: 'no' },
      ],
    });
    expect((deck as unknown as { extra: number }).extra).toBe(1);
    const [a, b] = deck.slides;
    expect(a.elements).toHaveLength(3);
    expect(new Set(a.elements.map((e) => e.id)).size).toBe(3);
    expect((a.elements[0] as unknown as { keep: boolean }).keep).toBe(true);
    expect(b.id).not.toBe('sX');
    expect(b.elements).toEqual([]);
    expect(b.bg).toBe('#ffffff');
  });

  it('new ids never repeat an id of a reopened deck', () => {
    // A deck saved by an earlier run holds the ids this run's counter makes first.
    const saved = { theme: 'clean', font: '', slides: [{ id: 's0n', bg: '#fff', elements: [text('e1x'), text('e2x')] }] };
    resetDeckIdsForTests();
    const deck = openDeck(structuredClone(saved));
    const h = harness({ deck });
    for (let i = 0; i < 5; i += 1) {
      h.ops.addSlide();
      h.ops.addText();
    }
    const all = h.state.deck.slides.flatMap((s) => [s.id, ...s.elements.map((e) => e.id)]);
    expect(new Set(all).size).toBe(all.length);
  });
});

describe('edits past what a deck file may hold', () => {
  // Slides of 20 elements up to `total`, the first one selected.
  const deckOf = (total: number): DeckBody => ({
    ...smallDeck(),
    slides: Array.from({ length: Math.ceil(total / 20) }, (_, s) => ({
      id: `s${s}`,
      bg: '#000000',
      elements: Array.from({ length: Math.min(20, total - s * 20) }, (_, i) => text(`e${s}_${i}`)),
    })),
  });
  const growing: [string, (o: ReturnType<typeof createSlidesOperations>) => unknown][] = [
    ['a text box', (o) => o.addText()],
    ['a shape', (o) => o.addShape('rect')],
    ['a picture', (o) => o.addImage()],
    ['a copy of the slide', (o) => o.dupSlide()],
  ];

  it.each(growing)('%s that reaches the bound is made', async (_, run) => {
    const h = harness({ deck: deckOf(MAX_DECK_ELEMENTS - 20) });
    await run(h.ops);
    expect(h.edits).toHaveLength(1);
    expect(h.host.refuse).not.toHaveBeenCalled();
  });

  it.each(growing)('%s past the bound is refused with its reason, the deck unchanged', async (_, run) => {
    const deck = deckOf(MAX_DECK_ELEMENTS);
    const h = harness({ deck });
    await run(h.ops);
    expect(h.edits).toEqual([]);
    expect(h.state.deck).toBe(deck);
    expect(h.host.refuse).toHaveBeenCalledWith(TooLargeEdit.elements);
  });

  it('refuses a picture that would make the file too large, and takes one that fits', async () => {
    const base64 = (chars: number) => `data:image/jpeg;base64,${'A'.repeat(chars)}`;
    const big = harness({ current: 2 }, { pickImage: async () => base64(MAX_DOCUMENT_CHARS) });
    await big.ops.addImage();
    expect(big.edits).toEqual([]);
    expect(big.host.refuse).toHaveBeenCalledWith(TooLargeEdit.picture);
    const photo = harness({ current: 2 }, { pickImage: async () => base64(14_000_000) });
    await photo.ops.addImage();
    expect(photo.edits).toHaveLength(1);
    expect(photo.host.refuse).not.toHaveBeenCalled();
  });
});
