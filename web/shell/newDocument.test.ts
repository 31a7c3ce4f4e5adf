import { describe, expect, it } from 'vitest';
import { documentPresets, newSheetBody } from '../documents/presets';
import { createDocument } from './newDocument';

const preset = (key: string) => documentPresets.find((p) => p.key === key)!;

describe('createDocument', () => {
  it.each<[string, boolean, string]>([
    ['novel', false, preset('novel').starter],
    ['novel', true, preset('novel').template],
    ['nonesuch', true, preset('document').template],
    ['nonesuch', false, preset('document').starter],
  ])('a Lettra document from %s (template %s)', (key, template, body) => {
    const doc = createDocument('lettra', key, template, 1000)!;
    expect(doc).toMatchObject({ kind: 'lettra', preset: key, title: 'Untitled document', updated: 1000, path: null, cloud: false, body });
    expect(Object.keys(doc).slice(0, 8)).toEqual(['id', 'kind', 'preset', 'title', 'updated', 'path', 'cloud', 'body']);
    expect(doc.id).toMatch(/^d[0-9a-z]+$/);
  });

  it('makes sheets and decks from their presets', () => {
    expect(createDocument('tallix', 'sales', true)).toMatchObject({ kind: 'tallix', title: 'Untitled spreadsheet', body: newSheetBody('sales', true) });
    const deck = createDocument('ravelle', 'sermon', false)!;
    expect(deck).toMatchObject({ kind: 'ravelle', preset: 'sermon', title: 'Untitled presentation' });
    expect((deck.body as { slides: unknown[] }).slides.length).toBeGreaterThan(0);
  });

  it.each(['jotta', 'hollin'] as const)('makes nothing for %s', (app) => {
    expect(createDocument(app, 'document', false)).toBeNull();
  });

  it('gives each new document its own id', () => {
    expect(createDocument('lettra', 'document', false)!.id).not.toBe(createDocument('lettra', 'document', false)!.id);
  });
});
