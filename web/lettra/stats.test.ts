import { afterAll, describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import { lettraExtensions } from './extensions';
import { documentStats, plainText, statsTexts } from './stats';

const editor = new Editor({ extensions: lettraExtensions() });
afterAll(() => editor.destroy());

const statsOf = (html: string) => {
  editor.commands.setContent(html);
  return documentStats(editor.state.doc);
};

const words = (n: number) => `<p>${Array(n).fill('w').join(' ')}</p>`;

describe('documentStats', () => {
  it.each([
    ['an empty document', '<p></p>', { words: 0, chars: 0, pages: 1 }],
    ['two paragraphs ab and cd', '<p>ab</p><p>cd</p>', { words: 2, chars: 6, pages: 1 }],
    ['white space only', '<pre><code>   </code></pre>', { words: 0, chars: 3, pages: 1 }],
    ['250 words', words(250), { words: 250, chars: 499, pages: 1 }],
    ['251 words', words(251), { words: 251, chars: 501, pages: 2 }],
    ['a hard break between words', '<p>a<br>b</p>', { words: 2, chars: 3, pages: 1 }],
    ['a rule and an image add no text', '<p>a</p><hr><img src="data:image/png;base64,AA=="><p>b</p>', { words: 2, chars: 8, pages: 1 }],
  ])('%s', (_name, html, stats) => {
    expect(statsOf(html)).toEqual(stats);
  });

  it('counts every nested block: a document opening with a list begins with four line feeds', () => {
    editor.commands.setContent('<ul><li><p>a</p></li></ul><table><tbody><tr><td><p>b</p></td></tr></tbody></table>');
    expect(plainText(editor.state.doc)).toBe('\n\n\n\na\n\n\n\n\n\n\n\nb');
  });
});

describe('statsTexts', () => {
  it.each([
    [{ words: 0, chars: 0, pages: 1 }, ['0 words', '0 characters', '~1 page']],
    [{ words: 12345, chars: 67890, pages: 50 }, ['12,345 words', '67,890 characters', '~50 pages']],
  ])('%j', (stats, texts) => {
    expect(statsTexts(stats, 'en-GB')).toEqual(texts);
  });
});

describe('documentStats after edits', () => {
  it('counts as the whole text would, when only some blocks changed', () => {
    const ed = new Editor({ extensions: lettraExtensions(), content: '<p>one two</p><ul><li><p>three</p></li></ul><p>four\u00a0five<br>six</p>' });
    try {
      documentStats(ed.state.doc);
      for (const [at, text] of [[1, 'zero '], [10, ' x y'], [ed.state.doc.content.size - 2, '  ']] as const) {
        ed.commands.insertContentAt(at, text);
        const whole = plainText(ed.state.doc);
        expect(documentStats(ed.state.doc)).toEqual({ words: whole.trim().split(/\s+/).length, chars: whole.length, pages: 1 });
      }
    } finally {
      ed.destroy();
    }
  });
});
