import { describe, expect, it } from 'vitest';
import { htmlToSlides } from './deckExports';
import { newLettraDocument, newRavelleDocument } from './newDocuments';

describe('new documents', () => {
  it.each([
    ['Lettra', () => newLettraDocument('Sheet', '<h1>Sheet</h1><p></p>'), 'lettra', 'document', '<h1>Sheet</h1><p></p>'],
    ['Ravelle', () => newRavelleDocument('Deck', htmlToSlides('')), 'ravelle', 'presentation', htmlToSlides('')],
  ])('a new %s document is unsaved and in member order', (_name, make, kind, preset, body) => {
    const before = Date.now();
    const doc = make();
    expect(Object.keys(doc)).toEqual(['id', 'kind', 'preset', 'title', 'updated', 'path', 'cloud', 'body']);
    expect(doc).toMatchObject({ kind, preset, path: null, cloud: false, body });
    expect(doc.id).toMatch(/^d[0-9a-z]{1,7}[0-9a-z]+$/);
    expect(doc.updated).toBeGreaterThanOrEqual(before);
    expect(make().id).not.toBe(doc.id);
  });
});

