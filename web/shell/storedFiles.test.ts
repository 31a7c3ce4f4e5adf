// Every kind of file the program writes opens again through the decoder, and
// written back it is the same text, byte for byte.
import { describe, expect, it } from 'vitest';
import { decodeDocument, isKnownDocument } from '../documents/decode';
import { asOpenedDocument, serializeDocument } from '../documents/model';
import { newLettraDocument, newRavelleDocument } from '../documents/newDocuments';
import { htmlToSlides } from '../documents/deckExports';
import { sheetToHtml } from '../documents/sheetExports';
import { presetsForApp, templatesForApp } from '../documents/presets';
import type { DeckBody, Document } from '../documents/types';
import { createSaveCycle, type EditorSnapshot } from '../editor-kit/saveCycle';
import { savedRecord } from '../jotta/notes';
import { imageElement, openDeck, shapeElement, withSlide } from '../ravelle/deck';
import { patchFormat } from '../tallix/format';
import { openSheetBody, savedSheetBody } from '../tallix/sheetBody';
import { createDocument } from './newDocument';

/** What "Save to…" writes for `doc` after the editor's changes, through the save cycle. */
async function savedText(doc: Document, snapshot: EditorSnapshot, path: string): Promise<string> {
  let written = '';
  const cycle = createSaveCycle({
    doc,
    untitledTitle: 'Untitled',
    extension: 'x',
    noun: 'X',
    watchTitleWithoutPath: true,
    title: () => 'Plan “Q3”',
    snapshot: () => snapshot,
    onStatus: () => undefined,
    services: {
      saveDocument: async (d) => {
        written = serializeDocument(d);
      },
      pickSaveTarget: async () => path,
    },
  });
  await cycle.saveAs();
  return written;
}

// What each editor's snapshot gives once it was used: side-panel lists, formats, pictures and shapes.
function edited(doc: Document): EditorSnapshot {
  switch (doc.kind) {
    case 'lettra':
      return { body: `${doc.body}<p>more <strong>text</strong></p>`, meta: { characters: [{ id: 'n1a2b3c', name: 'Ann', text: 'tall' }], notes: [] } };
    case 'tallix':
      return { body: savedSheetBody(patchFormat(openSheetBody(doc.body), 'A1', { bold: true, num: '0.00', bg: '#fff7d1' })) };
    case 'ravelle': {
      const deck: DeckBody = withSlide(openDeck(doc.body), 0, (s) => ({
        ...s,
        notes: 'say hello',
        elements: [...s.elements, imageElement('e1a2b3c', 'data:image/png;base64,AA=='), shapeElement('e4d5e6f', 'arrow', 'clean')],
      }));
      return { body: deck };
    }
    default:
      return { body: '<p>note</p>' };
  }
}

const made: Array<[string, () => Document]> = [];
for (const app of ['lettra', 'tallix', 'ravelle'] as const) {
  for (const preset of presetsForApp(app)) made.push([`${app} ${preset.key}`, () => createDocument(app, preset.key, false)!]);
  for (const preset of templatesForApp(app)) made.push([`${app} ${preset.key} template`, () => createDocument(app, preset.key, true)!]);
}
made.push(
  ['a sheet sent to Lettra', () => newLettraDocument('Sheet', sheetToHtml({ cols: 1, rows: 1, cells: { A1: 'x' } }, 'Sheet'))],
  ['a document sent to Ravelle', () => newRavelleDocument('Talk', htmlToSlides('<h1>a</h1><p>b</p>'))],
  ['a note of the notes folder opened alone', () => asOpenedDocument({ id: 'd1', title: 'N', body: '<p>x</p>', updated: 5, path: '/n/a.wynote' }) as Document],
);

describe('files the program writes', () => {
  it.each(made)('%s, saved and opened again, reads back as it was written', async (_what, make) => {
    const path = '/home/u/Pelmora Marlune/Plan.file';
    const doc = make();
    const text = await savedText(doc, edited(doc), path);
    expect(text).not.toBe('');
    const opened = decodeDocument(text, path);
    if (!isKnownDocument(opened)) throw new Error(`not opened as a document: ${text}`);
    expect(serializeDocument(opened)).toBe(text);
    // And once more: the save of the opened file changes only what the editor changed.
    const again = await savedText(opened, edited(opened), path);
    expect(Object.keys(JSON.parse(again))).toEqual(Object.keys(JSON.parse(text)));
  });

  it('a note the notes screen saves opens alone, its members as written', () => {
    const text = JSON.stringify(savedRecord({ id: 'd1', pinned: true }, 'Shopping', '<p>milk</p>', 5));
    const path = '/home/u/Pelmora Marlune/Notes/d1.wynote';
    const expected = JSON.parse(text);
    expected.path = path;
    expect(JSON.stringify(decodeDocument(text, path))).toBe(JSON.stringify(expected));
  });
});
