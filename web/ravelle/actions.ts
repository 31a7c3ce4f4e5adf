// The operations of the presentation editor, as one record: the ribbon calls
// its members, the stage tools and the rail call some of them too. Every deck
// change is one edit of the editor; each reads the working state at the moment
// it runs, never a value an earlier drawing captured.
import { deckElementCount, fitsInDocument, MAX_DECK_ELEMENTS, TooLargeEdit } from '../documents/openLimits';
import { newSlide, newTextBox } from '../documents/presets';
import type { DeckBody, SlideElement } from '../documents/types';
import { presenterStep, type PresenterOp } from './presenter';
import {
  bumpedSize,
  copySlide,
  currentIndex,
  imageElement,
  insertSlide,
  randomId,
  shapeElement,
  themeOf,
  toggledWeight,
  withElement,
  withSlide,
  type ShapeKind,
} from './deck';

export interface SlidesState {
  deck: DeckBody;
  /** Index of the current slide. */
  current: number;
  /** Id of the selected element. */
  selected: string | null;
  /** Index of the slide the presenter shows; null while it is closed. */
  presenting: number | null;
  notesShown: boolean;
}

export interface SlidesHost {
  get(): SlidesState;
  /** Changes what the editor shows without touching the deck. */
  set(patch: Partial<SlidesState>): void;
  /** One edit: `deck` becomes the working deck (with `patch`) and the save wait restarts. */
  edit(deck: DeckBody, patch?: Partial<SlidesState>): void;
  title(): string;
  back(): void;
  saveAs(): void;
  cloudSync(): void;
  pickImage(): Promise<string | null>;
  exportOutline(name: string, deck: DeckBody): Promise<unknown>;
  /** A failed export write; a cancelled dialog is no failure. */
  exportFailed(err: unknown): void;
  /** An edit not made, because the deck could not be opened again after it: says why. */
  refuse(message: string): void;
  /** Absent when the editor has nowhere to open a document. */
  sendToLettra?: (title: string, deck: DeckBody) => void;
}

export interface SlidesOperations {
  back(): void;
  saveAs(): void;
  exportText(): void;
  sendToLettra?: () => void;
  cloudSync(): void;
  addSlide(): void;
  dupSlide(): void;
  delSlide(): void;
  moveSlide(d: -1 | 1): void;
  addText(): void;
  addImage(): Promise<void>;
  addShape(kind: ShapeKind): void;
  setSlideBg(colour: string): void;
  setTheme(key: string): void;
  present(): void;
  toggleBold(): void;
  toggleItalic(): void;
  setAlign(a: 'left' | 'center' | 'right'): void;
  bumpSize(d: number): void;
  setColor(colour: string): void;
  setFont(family: string): void;
  setShapeFill(colour: string): void;
  setShapeStroke(colour: string): void;
  setShapeStrokeWidth(width: number): void;
  delEl(): void;
}

/** The record the ribbon gets: the operations and the selected element. */
export interface SlidesActions extends SlidesOperations {
  selectedEl: SlideElement | null;
}

/** The element of the current slide whose id is selected; null when that slide has none. */
export function selectedElement(state: SlidesState): SlideElement | null {
  const slide = state.deck.slides[currentIndex(state.deck, state.current)];
  if (!slide || state.selected === null) return null;
  return slide.elements.find((el) => el.id === state.selected) ?? null;
}

// The file's members around the deck (id, title, dates) and the image element's own, generously.
const DOCUMENT_FRAME_CHARS = 4096;

export function createSlidesOperations(host: SlidesHost): SlidesOperations {
  const editCurrentSlide = (change: Parameters<typeof withSlide>[2]) => {
    const { deck, current } = host.get();
    host.edit(withSlide(deck, currentIndex(deck, current), change));
  };

  // The change applies to the selected element of the current slide; without one nothing happens.
  const editSelected = (change: (el: SlideElement) => SlideElement) => {
    const state = host.get();
    const el = selectedElement(state);
    if (!el) return;
    const id = el.id;
    host.edit(withSlide(state.deck, currentIndex(state.deck, state.current), (s) => withElement(s, id, change)));
  };

  // An edit that adds elements: past the bound the deck would not open again, so it is refused.
  const grow = (deck: DeckBody, patch?: Partial<SlidesState>) => {
    if (deckElementCount(deck, MAX_DECK_ELEMENTS) > MAX_DECK_ELEMENTS) host.refuse(TooLargeEdit.elements);
    else host.edit(deck, patch);
  };

  const appendToCurrent = (el: SlideElement) => {
    const { deck, current } = host.get();
    grow(withSlide(deck, currentIndex(deck, current), (s) => ({ ...s, elements: [...s.elements, el] })), { selected: el.id });
  };

  const ops: SlidesOperations = {
    back: () => host.back(),
    saveAs: () => host.saveAs(),
    exportText: () => {
      void host.exportOutline(host.title() || 'presentation', host.get().deck).catch((err) => host.exportFailed(err));
    },
    cloudSync: () => host.cloudSync(),
    addSlide: () => {
      const { deck, current } = host.get();
      grow(insertSlide(deck, currentIndex(deck, current) + 1, newSlide(deck.theme)));
    },
    dupSlide: () => {
      const { deck, current } = host.get();
      const at = currentIndex(deck, current);
      const copy = { ...copySlide(deck.slides[at]), id: randomId('s', deck) };
      grow(insertSlide(deck, at + 1, copy));
    },
    delSlide: () => {
      const { deck, current } = host.get();
      if (deck.slides.length <= 1) return;
      const at = currentIndex(deck, current);
      const slides = deck.slides.filter((_, i) => i !== at);
      host.edit({ ...deck, slides }, { current: Math.max(0, at - 1) });
    },
    moveSlide: (d) => {
      const { deck, current } = host.get();
      const at = currentIndex(deck, current);
      const target = at + d;
      if (target < 0 || target >= deck.slides.length) return;
      const slides = deck.slides.slice();
      const [moved] = slides.splice(at, 1);
      slides.splice(target, 0, moved);
      host.edit({ ...deck, slides }, { current: target });
    },
    addText: () => appendToCurrent(newTextBox(host.get().deck.theme)),
    addImage: async () => {
      const start = host.get();
      const slideId = start.deck.slides[currentIndex(start.deck, start.current)]?.id;
      let src: string | null;
      try {
        src = await host.pickImage();
      } catch {
        return;
      }
      if (typeof src !== 'string' || src === '') return;
      // The slide may have moved while the dialog was open: find it again by its id.
      const { deck } = host.get();
      const at = deck.slides.findIndex((s) => s.id === slideId);
      if (at < 0) return;
      // Measured on the deck as its file spells it: a picture is most of it.
      if (!fitsInDocument(JSON.stringify(deck).length + DOCUMENT_FRAME_CHARS, src.length)) {
        host.refuse(TooLargeEdit.picture);
        return;
      }
      const el = imageElement(randomId('e', deck), src);
      grow(withSlide(deck, at, (s) => ({ ...s, elements: [...s.elements, el] })), { selected: el.id });
    },
    addShape: (kind) => {
      const { deck } = host.get();
      appendToCurrent(shapeElement(randomId('e', deck), kind, deck.theme));
    },
    setSlideBg: (colour) => editCurrentSlide((s) => ({ ...s, bg: colour })),
    setTheme: (key) => {
      const { deck } = host.get();
      host.edit({ ...deck, theme: key, font: themeOf(key)?.font ?? deck.font });
    },
    present: () => {
      const { deck, current } = host.get();
      host.set({ presenting: currentIndex(deck, current) });
    },
    toggleBold: () => editSelected((el) => ({ ...el, weight: toggledWeight(el.weight) })),
    toggleItalic: () => editSelected((el) => ({ ...el, italic: !el.italic })),
    setAlign: (a) => editSelected((el) => ({ ...el, align: a })),
    bumpSize: (d) => editSelected((el) => ({ ...el, size: bumpedSize(el.size, d) })),
    setColor: (colour) => editSelected((el) => ({ ...el, color: colour })),
    setFont: (family) => editSelected((el) => ({ ...el, font: family })),
    setShapeFill: (colour) => editSelected((el) => ({ ...el, fill: colour })),
    setShapeStroke: (colour) => editSelected((el) => ({ ...el, stroke: colour })),
    setShapeStrokeWidth: (width) => editSelected((el) => ({ ...el, strokeWidth: width })),
    delEl: () => {
      const state = host.get();
      const { selected } = state;
      if (selected === null) return;
      const at = currentIndex(state.deck, state.current);
      host.edit(
        withSlide(state.deck, at, (s) => ({ ...s, elements: s.elements.filter((el) => el.id !== selected) })),
        { selected: null },
      );
    },
  };
  if (host.sendToLettra) {
    const send = host.sendToLettra;
    ops.sendToLettra = () => send(host.title() || 'Presentation', host.get().deck);
  }
  return ops;
}

/** The editor's own steps besides the record: the stage's canvas and notes field, the rail. */
export function createStageOperations(host: SlidesHost) {
  const editElementOn = (slideId: string, id: string, change: (el: SlideElement) => SlideElement) => {
    const { deck } = host.get();
    const at = deck.slides.findIndex((s) => s.id === slideId);
    host.edit(at < 0 ? { ...deck } : withSlide(deck, at, (s) => withElement(s, id, change)));
  };
  return {
    /** The canvas callbacks for one slide, found by its id whenever they run. */
    canvasFor: (slideId: string) => ({
      onSelect: (id: string | null) => host.set({ selected: id }),
      onEditEl: (id: string, text: string) => editElementOn(slideId, id, (el) => ({ ...el, text })),
      onMoveEl: (id: string, x: number, y: number) => editElementOn(slideId, id, (el) => ({ ...el, x, y })),
      onResizeEl: (id: string, w: number, h: number) => editElementOn(slideId, id, (el) => ({ ...el, w, h })),
    }),
    setNotes: (text: string) => {
      const { deck, current } = host.get();
      host.edit(withSlide(deck, currentIndex(deck, current), (s) => ({ ...s, notes: text })));
    },
    /** A thumbnail click: that slide becomes current and nothing is selected. */
    goTo: (index: number) => host.set({ current: index, selected: null }),
    /** The presenter's keys and buttons; the current slide and the selection stay as they are. */
    presenter: (op: PresenterOp) => {
      const state = host.get();
      host.set(presenterStep(state, op, state.deck.slides.length));
    },
  };
}
