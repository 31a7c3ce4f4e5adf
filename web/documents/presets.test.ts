import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost, type FakeHost } from '../testing/fake-host';

const bridge = vi.hoisted(() => ({ host: null as FakeHost | null }));
vi.mock('../host/bridge', () => ({ invoke: (cmd: string, args?: Record<string, unknown>) => bridge.host!.invoke(cmd, args) }));

import type { DeckBody, SheetBody } from './types';
import { openDocumentFile } from './model';
import { columnName } from './sheet/cellKeys';
import {
  documentPresets,
  newSheetBody,
  newSlide,
  newSlidesBody,
  newTextBox,
  presetsForApp,
  sheetPresets,
  slidePresets,
  slideThemes,
  templatesForApp,
} from './presets';
import { resetDeckIdsForTests } from './ids';

beforeEach(() => {
  bridge.host = createFakeHost();
  resetDeckIdsForTests();
});

// What the spreadsheet editor relies on in a body.
function expectValidSheet(body: SheetBody) {
  expect(Number.isInteger(body.cols) && body.cols >= 1).toBe(true);
  expect(Number.isInteger(body.rows) && body.rows >= 1).toBe(true);
  expect(body.colWidths).toHaveLength(body.cols);
  expect(body.rowHeights).toHaveLength(body.rows);
  expect('fmts' in body).toBe(false);
  for (const [key, text] of Object.entries(body.cells)) {
    const match = /^([A-Z]+)([1-9]\d*)$/.exec(key);
    expect(match, key).not.toBeNull();
    const col = Array.from({ length: body.cols }, (_, i) => columnName(i)).indexOf(match![1]);
    expect(col, key).toBeGreaterThanOrEqual(0);
    expect(Number(match![2])).toBeLessThanOrEqual(body.rows);
    expect(text).not.toBe('');
  }
}

// What the slide editor relies on in a deck.
function expectValidDeck(body: DeckBody) {
  expect(Object.keys(slideThemes)).toContain(body.theme);
  expect(body.font).toBe(slideThemes[body.theme as keyof typeof slideThemes].font);
  expect(body.slides.length).toBeGreaterThanOrEqual(1);
  const ids = body.slides.flatMap((s) => [s.id, ...s.elements.map((e) => e.id)]);
  expect(new Set(ids).size).toBe(ids.length);
  for (const slide of body.slides) {
    expect('notes' in slide).toBe(false);
    for (const e of slide.elements) {
      expect(e).toMatchObject({ type: 'text', weight: expect.any(Number) });
      expect([400, 700]).toContain(e.weight);
      expect(['left', 'center', 'right']).toContain(e.align);
      for (const n of [e.x, e.y, e.w, e.size]) expect(Number.isFinite(n)).toBe(true);
      expect(typeof e.text).toBe('string');
    }
  }
}

describe('every preset builds a body its editor accepts', () => {
  const flags = [false, true];
  it.each(sheetPresets.flatMap((p) => flags.map((t) => [p.key, t] as const)))('sheet %s, template %s', (key, template) => {
    const body = newSheetBody(key, template);
    expectValidSheet(body);
    const preset = sheetPresets.find((p) => p.key === key)!;
    preset.headers.forEach((h, i) => expect(body.cells[columnName(i) + '1']).toBe(h));
    const seeded = Object.keys(body.cells).filter((k) => !/^[A-Z]+1$/.test(k));
    expect(seeded.length > 0).toBe(template && (preset.seed?.length ?? 0) > 0);
  });

  it.each(slidePresets.flatMap((p) => flags.map((t) => [p.key, t] as const)))('deck %s, template %s', (key, template) => {
    const body = newSlidesBody(key, template);
    expectValidDeck(body);
    expect(body.theme).toBe(slidePresets.find((p) => p.key === key)!.theme);
  });

  it.each(documentPresets.map((p) => [p.key, p] as const))('document %s starts from an empty paragraph', (_key, p) => {
    expect(p.starter).toBe('<p></p>');
    expect(p.template).toMatch(/^<(h1|p)>.*<\/(p|ul)>$/);
  });
});

describe('newSheetBody', () => {
  it('inventory without the template: seven sized columns and only the headers', () => {
    const body = newSheetBody('inventory');
    expect(body.cols).toBe(7);
    expect(body.rows).toBe(24);
    expect(body.colWidths).toEqual([180, 110, 130, 90, 100, 100, 120]);
    expect(Object.keys(body.cells)).toEqual(['A1', 'B1', 'C1', 'D1', 'E1', 'F1', 'G1']);
  });

  it('attendance as a template: sample rows 2 to 4 with the tally formula', () => {
    const body = newSheetBody('attendance', true);
    expect(body.cells.G2).toBe('=SUM(B2:F2)');
    expect(body.cells.G4).toBe('=SUM(B4:F4)');
    expect(body.cells.B3).toBe('1');
    expect(body.cells.A5).toBeUndefined();
  });

  it('sales keeps six columns; an unknown key gives the plain grid', () => {
    expect(newSheetBody('sales', true).colWidths).toEqual([110, 160, 170, 70, 100, 110]);
    expect(newSheetBody('no-such-preset', true)).toEqual({
      cols: 6, rows: 24, colWidths: Array(6).fill(116), rowHeights: Array(24).fill(30), cells: {},
    });
  });
});

describe('newSlidesBody and the deck id counter', () => {
  it('a fresh page numbers elements before their slide, shared with newSlide and newTextBox', () => {
    const body = newSlidesBody('presentation', true);
    expect(body.slides.map((s) => [s.id, ...s.elements.map((e) => e.id)])).toEqual([
      ['s2', 'e0x', 'e1x'],
      ['s5', 'e3x', 'e4x'],
    ]);
    expect(newSlide('clean').id).toBe('s6n');
    expect(newTextBox('clean').id).toBe('e7x');
  });

  it('the blank deck of a preset takes its theme', () => {
    const body = newSlidesBody('magazine');
    expect(body.slides).toHaveLength(1);
    const [slide] = body.slides;
    expect(slide.bg).toBe('#16161a');
    expect(slide.elements.map((e) => [e.text, e.color, e.size, e.weight, e.align])).toEqual([
      ['', '#ffffff', 60, 700, 'center'],
      ['', '#ff3217', 26, 400, 'center'],
    ]);
  });

  it('serialises an element with the defaults first and the given members after', () => {
    const [slide] = newSlidesBody('sermon', true).slides.slice(1);
    expect(JSON.stringify(slide.elements[0])).toBe(
      '{"id":"e3x","type":"text","x":12,"w":76,"size":40,"weight":400,"color":"#f5f5f7","align":"center",' +
        `"text":${JSON.stringify(slide.elements[0].text)},"y":30,"italic":true}`,
    );
    expect(slide.elements[0].text).toMatch(/^\u201C[^\u201C\u201D]+\u201D$/);
  });

  it.each([
    ['stage', '#0d0d12', '#f5f5f7'],
    ['unknown', '#ffffff', '#16161a'],
  ])('newSlide and newTextBox of theme %s', (theme, bg, ink) => {
    expect(newSlide(theme)).toEqual({ id: 's0n', bg, elements: [] });
    expect(newTextBox(theme)).toEqual({
      id: 'e1x', type: 'text', x: 30, w: 40, size: 32, weight: 400, color: ink, align: 'center', text: 'Text', y: 44,
    });
  });

  it('never repeats an id already in a deck opened from a file', async () => {
    // A deck saved by an earlier run holds the ids a fresh counter would make first.
    const earlier = newSlidesBody('presentation', true);
    earlier.slides.push(newSlide('clean'));
    earlier.slides[0].elements.push(newTextBox('clean'));
    const taken = new Set(earlier.slides.flatMap((s) => [s.id, ...s.elements.map((e) => e.id)]));
    bridge.host!.files.set('/deck.wypres', JSON.stringify({ id: 'd1', kind: 'ravelle', body: earlier }));
    resetDeckIdsForTests();

    await openDocumentFile('/deck.wypres');
    const made = [
      ...Array.from({ length: 12 }, () => newSlide('clean').id),
      ...Array.from({ length: 12 }, () => newTextBox('clean').id),
      ...newSlidesBody('resume', true).slides.flatMap((s) => [s.id, ...s.elements.map((e) => e.id)]),
    ];
    expect(made.filter((id) => taken.has(id))).toEqual([]);
    expect(new Set(made).size).toBe(made.length);
  });
});

it.each<[string, string[], string[]]>([
  ['lettra', ['document', 'novel', 'screenplay'], ['document', 'novel', 'screenplay']],
  ['ravelle', ['presentation', 'sermon', 'resume', 'magazine'], ['presentation', 'sermon', 'resume', 'magazine']],
  ['tallix', ['spreadsheet', 'inventory', 'sales', 'realestate', 'attendance'], ['inventory', 'sales', 'realestate', 'attendance']],
  ['hollin', [], []],
  ['jotta', [], []],
])('the %s home offers its presets and templates', (app, presets, templates) => {
  expect(presetsForApp(app).map((p) => p.key)).toEqual(presets);
  expect(templatesForApp(app).map((p) => p.key)).toEqual(templates);
});
