import { describe, expect, it } from 'vitest';
import { createDocument, getSchema } from '@tiptap/core';
import { checkHtmlBody, longestParagraph, MAX_TEXT_RUN_CHARS } from '../documents/openLimits';
import { richTextExtensions } from './richText';
import { pick, random } from '../testing/random';

// The open check measures a body's paragraphs without parsing it; here it is held to the HTML
// parser and the editor's own reading of the same body.
const schema = getSchema(richTextExtensions({ placeholder: '', images: true, tables: true, taskLists: true }));

function longestInEditor(html: string): number {
  let most = 0;
  createDocument(html, schema).descendants((node) => {
    if (node.isTextblock) most = Math.max(most, node.content.size);
    return !node.isTextblock;
  });
  return most;
}

type Choices = readonly [readonly string[], readonly string[]];
const INLINE: Choices = [
  ['text', 'more words', ' spaced  \n out', 'a &amp; b &lt; c &gt; d&nbsp;e', '<b>bold</b>', '<i>it<b>both</b></i>', '<a href="u">link</a>',
    '<span style="color: red">red</span>', 'one<br>two', '<code>c  d</code>', '<b></b>', '<s> </s>', '<u>x</u> ', '<STRONG>UP</STRONG>'],
  ['a < b', 'x <3 y', '<!-- c -->', '<!-->', '<!--x--!>', '<?pi x>', '</ x>', '</>', '</div>', '</li>', '</p>', '</br>', '<p/>',
    '<textarea> <p>in</p> &amp; </textarea>', '<title>t&amp;</title>', '<style>p{}</style>', '<xmp><p>&amp;</xmp>', '<iframe>f</iframe>',
    '<img src="data:image/png;base64,AA==">', '<td>cell?</td>', '<tr>row?</tr>', '&copy;&#65;&#x42;&amp', '<b a=x"y>q</b>',
    "<i a='<p>'>t</i>", '<listing>l</listing>', '<dt>t</dt>', '<nav>n</nav>', '<form>f</form>', '<button><p>b</p></button>',
    '<noscript><p>n</p></noscript>', '<template><p>t</p></template>', '<svg><p>s</p></svg>', '<script>x</script>', '<select><p>o</p></select>'],
];
const IN_TABLE: Choices = [
  ['', '', '\n  '],
  ['loose', '<b>x</b>', '<p>moved</p>', '<div>d</div>', 'a < b', '<!-- c -->', '<table><tr><td>in</td></tr></table>', '<style>s</style>',
    '</p>', '<br>', '<caption>cap</caption>', '<td>c</td>', '<tbody>', '</tbody>', '</thead>', '<col>'],
];
const choose = (r: () => number, odds: number, [usual, odd]: Choices) => pick(r, r() < odds ? odd : usual);

/** A body of blocks, as the editor writes them when `odds` is 0; else now and then with odd content, loose text too. */
function body(r: () => number, odds: number): string {
  const loose = odds > 0;
  const inline = () => {
    let out = '';
    for (let n = Math.floor(r() * 4); n > 0; n--) out += choose(r, odds, INLINE);
    return out;
  };
  const table = (depth: number): string => {
    let rows = '';
    for (let n = 1 + Math.floor(r() * 3); n > 0; n--) {
      let row = '';
      for (let c = 1 + Math.floor(r() * 2); c > 0; c--) {
        const cell = r() < 0.5 ? 'td' : 'th';
        const content = depth < 1 && r() < 0.15 ? table(depth + 1) : r() < 0.7 || !loose ? `<p>${inline()}</p>` : inline();
        row += choose(r, odds, IN_TABLE) + `<${cell}>${content}${r() < 0.9 || !loose ? `</${cell}>` : ''}`;
      }
      rows += `<tr>${row}${choose(r, odds, IN_TABLE)}</tr>`;
    }
    const head = r() < 0.2 ? '<colgroup><col><col></colgroup>' : '';
    return `<table>${choose(r, odds, IN_TABLE)}${head}${r() < 0.6 ? `<tbody>${rows}</tbody>` : rows}${choose(r, odds, IN_TABLE)}</table>`;
  };
  let html = '';
  for (let n = 1 + Math.floor(r() * 10); n > 0; n--) {
    const kind = Math.floor(r() * 11);
    if (!loose && kind >= 8) {
      html += pick(r, ['<hr>', '<img src="data:image/png;base64,AA==">', `<p>${inline()}</p>`]);
      continue;
    }
    switch (kind) {
      case 0:
      case 1:
      case 2:
        html += `<p>${inline()}</p>`;
        break;
      case 3:
        html += loose ? `<h${1 + Math.floor(r() * 4)}>${inline()}</h${1 + Math.floor(r() * 4)}>` : `<h2>${inline()}</h2>`;
        break;
      case 4:
        html += loose
          ? `<ul><li><p>${inline()}</p></li><li>${inline()}${r() < 0.5 ? '<ul><li>' + inline() + '</li></ul>' : ''}</li></ul>`
          : `<ol><li><p>${inline()}</p></li><li><p>${inline()}</p><ul><li><p>${inline()}</p></li></ul></li></ol>`;
        break;
      case 5:
        html += `<blockquote><p>${inline()}</p>${loose ? inline() : ''}</blockquote>`;
        break;
      case 6:
        html += table(0);
        break;
      case 7:
        html += `<pre><code>${pick(r, ['a  b\n\n  c', 'x &lt; y', '\n lead'])}${loose ? inline() : ''}</code></pre>${loose && r() < 0.2 ? 'after' : ''}`;
        break;
      case 8:
        html += `<div>${inline()}<p>${inline()}</p>${inline()}</div>`;
        break;
      case 9:
        html += pick(r, ['<hr>', '<img src="data:image/png;base64,AA==">', ' ', '\n', 'top text ', '<br>']);
        break;
      default:
        html += inline();
    }
  }
  return html;
}

describe('longestParagraph', () => {
  it.each([
    ['a paragraph', '<p>abc</p><p>de</p>', 3],
    ['marks and breaks inside it', '<p>a<b>b</b><i>c<br>d</i></p>', 5],
    ['white space folded, but not in code', '<p> a  \n b </p><pre><code>x    y</code></pre>', 6],
    ['references as their characters', '<p>a&amp;b&nbsp;&lt;</p>', 5],
    ['a "<" kept as text', '<p>a < b</p>', 5],
    ['cells apart', '<table><tbody><tr><td><p>abcd</p></td><td><p>ef</p></td></tr></tbody></table>', 4],
    ['text after a block keeps its leading space', '<p>a</p> b<hr> cd', 3],
  ])('%s', (_name, html, length) => {
    expect(longestParagraph(html)).toBe(length);
    expect(longestInEditor(html)).toBe(length);
  });

  it.each(Array.from({ length: 10 }, (_, i) => [i * 100 + 1, i * 100 + 100]))('is never shorter than the editor reads, bodies %d to %d', (first, last) => {
    for (let seed = first; seed <= last; seed++) {
      const r = random(seed);
      // Half of the bodies hold only what the app writes, the others odd content another program may.
      const usual = seed % 2 === 0;
      const html = body(r, usual ? 0 : 0.15);
      const measured = longestParagraph(html);
      const read = longestInEditor(html);
      expect(measured, `(seed ${seed}) ${html}`).toBeGreaterThanOrEqual(read);
      // Spaces the editor drops at a paragraph's ends and pictures, which stand apart in the editor, are
      // all that is counted too many in what the app writes.
      if (usual) expect(measured, `(seed ${seed}) ${html}`).toBeLessThanOrEqual(read + 2 + html.split('<img').length - 1);
    }
  });
});

describe('checkHtmlBody', () => {
  const words = (n: number) => 'x'.repeat(n);
  it.each([
    ['a "<" the parser keeps as text', `<p>${words(999_999)}< ${words(10)}</p>`],
    ['an empty mark every so often', `<p>${words(999_999)}<b></b>${words(999_999)}<b></b>x</p>`],
    ['marks and breaks', `<p>${`<b>${words(99_999)}</b><br>`.repeat(11)}</p>`],
    ['text moved out of a table', `<p>${words(600_000)}<table>${words(600_000)}<tr><td>x</td></tr></table></p>`],
    ['a raw-text element', `<p>${words(600_000)}<textarea><p></p></textarea>${words(600_000)}</p>`],
    ['an element whose content the editor drops', `<p>${words(600_000)}<noscript><p></p></noscript>${words(600_000)}</p>`],
    ['a comment', `<p>${words(600_000)}<!-- <p> -->${words(600_000)}</p>`],
  ])('refuses a paragraph past the bound cut by %s', (_name, html) => {
    expect(() => checkHtmlBody(html)).toThrow('It holds a paragraph longer than 1,000,000 characters.');
  });

  it('opens paragraphs up to the bound, however many', () => {
    expect(() => checkHtmlBody(`<p>${words(MAX_TEXT_RUN_CHARS)}</p>`.repeat(20))).not.toThrow();
    expect(() => checkHtmlBody(`<p>${words(MAX_TEXT_RUN_CHARS / 2)}</p><p><b>${words(MAX_TEXT_RUN_CHARS / 2)}</b></p>`)).not.toThrow();
  });
});
