import { describe, expect, it } from 'vitest';
import { decodeDocument, isKnownDocument, NotADocumentError } from './decode';
import { openFailureText } from './openLimits';

const base = { id: 'd1', kind: 'lettra', preset: 'document', title: 'T', updated: 1, path: '/old.wydoc', cloud: false };
const lettra = (over: object) => JSON.stringify({ ...base, body: '<p>a</p>', meta: {}, ...over });
const sheet = (body: object, over: object = {}) => JSON.stringify({ ...base, kind: 'tallix', preset: 'spreadsheet', body, ...over });
const deck = (body: object) => JSON.stringify({ ...base, kind: 'ravelle', preset: 'presentation', body });
const slide = (elements: object[], over: object = {}) => ({ id: 's1', bg: '#fff', elements, ...over });
const textBox = { id: 'e1', type: 'text', x: 30, y: 44, w: 40, text: 'Text', size: 32, weight: 400, color: '#16161a', align: 'center' };

describe('decodeDocument', () => {
  // Files a program made elsewhere, or an earlier save, may lack what the editors default.
  it.each<[string, string, string]>([
    ['a Lettra file without preset, title, time, cloud, meta or body', JSON.stringify({ id: 'd1', kind: 'lettra' }), '/a.wydoc'],
    ['a Lettra file with an unknown preset', lettra({ preset: 'memo' }), '/a.wydoc'],
    ['members of its own and another order', JSON.stringify({ body: '<p>a</p>', tags: ['x'], kind: 'lettra', id: 'd1', v: { n: 1 } }), '/a.wydoc'],
    ['a Lettra body that is not a text (kept until an edit)', lettra({ body: { ops: [1] } }), '/a.wydoc'],
    ['a Lettra body of null, and a null preset', lettra({ body: null, preset: null }), '/a.wydoc'],
    ['story lists holding entries the panel cannot show', lettra({ meta: { characters: [{ id: 'n1', name: 'Ann', text: '' }, 7], wordGoal: 9 } }), '/a.wydoc'],
    ['a sheet body of nothing but its cells', sheet({ cells: { A1: 'x' } }), '/a.wysheet'],
    ['an empty sheet body', sheet({}), '/a.wysheet'],
    ['a sheet whose sizes were computed as NaN (written as null)', sheet({ cols: 1, rows: 1, colWidths: [null], rowHeights: [30], cells: {} }), '/a.wysheet'],
    ['a sheet with formats and one without', sheet({ cols: 1, rows: 1, colWidths: [116], rowHeights: [30], cells: {}, fmts: { A1: { bold: true, odd: 1 } } }), '/a.wysheet'],
    ['a deck without theme or font, a slide without notes', deck({ slides: [slide([textBox])] }), '/a.wypres'],
    ['a deck whose slide lacks an id and elements', deck({ theme: 'clean', font: 'x', slides: [{ bg: '#000' }] }), '/a.wypres'],
    ['elements without h, italic or font, and members of their own', deck({ slides: [slide([{ ...textBox, glow: 'x' }, { id: 'e2', type: 'shape', shape: 'rect', x: 1, y: 1, w: 1 }])] }), '/a.wypres'],
    ['a note document', JSON.stringify({ ...base, kind: 'note', preset: null, body: '<p>n</p>' }), '/a.wynote'],
    ['a notes-folder file without id', '{"title":"Shopping","body":"<p>milk</p>","updated":5}', '/n/a.wynote'],
    ['a notes-folder file with members of its own', '{"id":"d1","body":"<p>x</p>","pinned":true}', '/n/a.wynote'],
  ])('opens %s, every member kept in its place', (_what, text, path) => {
    const doc = decodeDocument(text, path);
    expect(doc.path).toBe(path);
    // Only the path read changes: written back, the file is what it was but for that.
    const expected = JSON.parse(text);
    expected.path = path;
    expect(JSON.stringify(doc)).toBe(JSON.stringify(expected));
  });

  it('replaces the path a copied file names, keeping the path member where the file has it', () => {
    const text = lettra({});
    expect(JSON.stringify(decodeDocument(text, '/new/place.wydoc'))).toBe(text.replace('"/old.wydoc"', '"/new/place.wydoc"'));
  });

  it.each<[string, string, string]>([
    ['null', 'null', '/a.wydoc'],
    ['a list', '[{"id":"d1","kind":"lettra"}]', '/a.wydoc'],
    ['no id', lettra({ id: undefined }), '/a.wydoc'],
    ['an id that is a number', lettra({ id: 7 }), '/a.wydoc'],
    ['a title that is a number', lettra({ title: 42 }), '/a.wydoc'],
    ['a time that is a text', lettra({ updated: 'today' }), '/a.wydoc'],
    ['cloud as a text', lettra({ cloud: 'yes' }), '/a.wydoc'],
    ['a preset that is a number', lettra({ preset: 3 }), '/a.wydoc'],
    ['meta that is a list', lettra({ meta: [] }), '/a.wydoc'],
    ['a story list that is a text', lettra({ meta: { characters: 'Ann' } }), '/a.wydoc'],
    ['a sheet body that is a text', sheet({}, { body: 'A1=1' }), '/a.wysheet'],
    ['a sheet without a body', sheet({}, { body: undefined }), '/a.wysheet'],
    ['a cell that is a number', sheet({ cells: { A1: 1 } }), '/a.wysheet'],
    ['column widths that are not a list', sheet({ colWidths: { 0: 116 } }), '/a.wysheet'],
    ['a format that is a text', sheet({ cells: {}, fmts: { A1: 'bold' } }), '/a.wysheet'],
    ['slides that are not a list', deck({ slides: {} }), '/a.wypres'],
    ['a slide that is a text', deck({ slides: ['s1'] }), '/a.wypres'],
    ['an element whose x is a text', deck({ slides: [slide([{ ...textBox, x: '30%' }])] }), '/a.wypres'],
    ['an element whose text is a number', deck({ slides: [slide([{ ...textBox, text: 5 }])] }), '/a.wypres'],
    ['speaker notes that are a list', deck({ slides: [slide([], { notes: ['a'] })] }), '/a.wypres'],
    ['a notes-folder file whose title is a number', '{"title":1,"body":"<p>x</p>"}', '/n/a.wynote'],
  ])('refuses %s, and the callers say they could not open it', (_what, text, path) => {
    let thrown: unknown;
    try {
      decodeDocument(text, path);
    } catch (err) {
      thrown = err;
    }
    expect(thrown).toBeInstanceOf(NotADocumentError);
    expect(openFailureText("Couldn't open that file as a Marlune document.", thrown)).toBe("Couldn't open that file as a Marlune document.");
  });

  it.each([
    ['an unknown kind', lettra({ kind: 'memo', title: 5 })],
    ['no kind outside the notes folder', '{"id":"d1","body":"<p>a</p>"}'],
  ])('answers a file of %s as it is, for the callers to open nothing', (_what, text) => {
    const file = decodeDocument(text, '/a.wydoc');
    expect(isKnownDocument(file)).toBe(false);
    expect(file).toEqual({ ...JSON.parse(text), path: '/a.wydoc' });
  });

  it('rejects text that is not JSON with the parser error', () => {
    expect(() => decodeDocument('\uFEFF{"id":"d1","kind":"lettra"}', '/a.wydoc')).toThrow(SyntaxError);
  });
});
