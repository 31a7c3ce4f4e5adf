import { spawnSync } from 'node:child_process';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost, type FakeHost } from '../testing/fake-host';

const bridge = vi.hoisted(() => ({ host: null as FakeHost | null }));
vi.mock('../host/bridge', () => ({ invoke: (cmd: string, args?: Record<string, unknown>) => bridge.host!.invoke(cmd, args) }));

import {
  escapeHtml, exportToFile, htmlToMarkdown, htmlToSlides, htmlToText, newLettraDocument, newRavelleDocument,
  sheetEvaluator, sheetToCsv, sheetToHtml, slidesToHtml, slidesToOutline, type SheetEvaluatorFactory,
} from './exports';
import { MAX_SHEET_COLS } from './sheet/sheetLimits';
import type { DeckBody, SheetBody, SlideElement } from './types';

const realEngine: SheetEvaluatorFactory = sheetEvaluator;

/** A stand-in engine: knows a few formulas by their text and counts the sheets it was made for. */
function fakeEngine(values: Record<string, string> = {}) {
  const made: Array<Readonly<Record<string, string>>> = [];
  const asked: string[] = [];
  const factory: SheetEvaluatorFactory = (cells) => {
    made.push(cells);
    return {
      evaluateCell: (raw) => {
        asked.push(raw);
        return values[raw] ?? `<${raw}>`;
      },
    };
  };
  return { factory, made, asked };
}

const sheet = (cells: Record<string, string>, cols = 6, rows = 24): SheetBody => ({
  cols,
  rows,
  colWidths: Array(Math.min(cols, 100)).fill(116),
  rowHeights: Array(Math.min(rows, 100)).fill(30),
  cells,
});

describe('htmlToMarkdown', () => {
  it.each([
    ['an empty editor', '<p></p>', '\n'],
    [
      'a paragraph with bold, then a numbered list of paragraphs',
      '<p>a <strong>b</strong></p><ol><li><p>x</p></li><li><p>y</p></li></ol>',
      'a **b**\n\n1. x\n2. y\n',
    ],
    ['headings of three levels, empty ones too', '<h1>A</h1><h2></h2><h3>C</h3>', '# A\n\n## \n\n### C\n'],
    ['levels 4 to 6 as paragraphs', '<h4>d</h4><h6>f</h6>', 'd\n\nf\n'],
    ['a quote of two lines', '<blockquote><p>one<br>two</p></blockquote>', '> one\\\n> two\n'],
    ['paragraphs in a quote run together', '<blockquote><p>a</p><p>b</p></blockquote>', '> ab\n'],
    ['a code block keeps its text and language, markup dropped', '<pre><code class="language-js">x = &lt;b&gt; *y*</code></pre>', '```js\nx = <b> *y*\n```\n'],
    ['a bullet list', '<ul><li><p>one</p></li><li><p>two</p></li></ul>', '- one\n- two\n'],
    ['a numbered list starting elsewhere counts from its start', '<ol start="4"><li><p>d</p></li><li><p>e</p></li></ol>', '4. d\n5. e\n'],
    ['a nested list runs into its item', '<ul><li><p>a</p><ul><li><p>b</p></li></ul></li></ul>', '- ab\n'],
    [
      'a task list follows the bullet rule',
      '<ul data-type="taskList"><li data-checked="true" data-type="taskItem"><label><input type="checkbox" checked="checked"><span></span></label><div><p>done</p></div></li></ul>',
      '- done\n',
    ],
    [
      'marks, code and links inline',
      '<p><em>i</em> <b>b</b> <i>j</i> <code>c</code> <a target="_blank" href="https://e.com/a?b=1&amp;c=2">l</a> <a>bare</a></p>',
      '*i* **b** *j* `c` [l](https://e.com/a?b=1&c=2) [bare]()\n',
    ],
    ['other marks give their text', '<p><u>u</u><s>s</s><mark>m</mark><span style="color: red">c</span></p>', 'usmc\n'],
    ['Markdown characters are escaped only where they would be read as markup', '<p>2 * 3 = _six_ # [x]</p>', '2 * 3 = \\_six\\_ # [x]\n'],
    ['empty and blank paragraphs give nothing', '<p>a</p><p></p><p>   </p><hr><p>b</p>', 'a\n\nb\n'],
    ['a break in a paragraph is a hard line break', '<p>a<br>b</p>', 'a\\\nb\n'],
    ['breaks in a row stay in their paragraph', '<p>a<br><br><br><br>b</p>', 'a\\\n\\\n\\\n\\\nb\n'],
    ['breaks at the end of a block are dropped, at its start kept', '<p><br>a<br> <br></p><ul><li><p><b>b<br></b></p></li></ul>', '\\\na\n\n- **b**\n'],
    ['a break in a heading or a cell is a space', '<h2>a<br>b</h2><table><tbody><tr><td><p>c<br>d</p></td></tr></tbody></table>', '## a b\n\n| c d |\n| --- |\n'],
    ['a table is a pipe table', '<table><tbody><tr><td><p>1</p></td><td><p>2</p></td></tr></tbody></table>', '| 1 | 2 |\n| --- | --- |\n'],
    ['an image is written as one', '<img src="data:image/png;base64,AA==" alt="x"><p>t</p>', '![x](data:image/png;base64,AA==)\n\nt\n'],
    ['comments and top-level text are dropped', '<!-- c --><p>a<!-- d --></p>loose', 'a\n'],
  ])('%s', (_name, html, md) => {
    expect(htmlToMarkdown(html)).toBe(md);
  });

  it('never runs what it parses', () => {
    const seen = vi.fn();
    (window as unknown as { seen: () => void }).seen = seen;
    expect(htmlToMarkdown('<p>a<img src="x" onerror="seen()"></p><script>seen()</script>')).toBe('a![](x)\n\nseen()\n');
    expect(htmlToText('<p>a<img src="x" onerror="seen()"></p>')).toBe('a\n');
    expect(htmlToSlides('<p><img src="x" onerror="seen()">a</p>').slides).toHaveLength(1);
    expect(seen).not.toHaveBeenCalled();
  });
});

// Each export is read back by a reader that shares no code with it: Markdown by cmark (and
// cmark-gfm for pipe tables), HTML by the DOM. Both sides are reduced to the same outline of
// blocks and their text, so a difference in either shows.
const hasTool = (tool: string) => spawnSync(tool, ['--version']).status === 0;
const CMARK = hasTool('cmark');
const CMARK_GFM = hasTool('cmark-gfm');

function readMarkdown(markdown: string, gfmTables = false): Element {
  const args = gfmTables ? ['-e', 'table'] : [];
  const run = spawnSync(gfmTables ? 'cmark-gfm' : 'cmark', args, { input: markdown, encoding: 'utf8' });
  expect(run.status, run.stderr).toBe(0);
  return new DOMParser().parseFromString(run.stdout, 'text/html').body;
}

/** Inline content as text, marks and links spelled out; white space as a browser shows it. */
function inlineOutline(node: Node, marks: boolean): string {
  let s = '';
  for (let child = node.firstChild; child; child = child.nextSibling) {
    if (child.nodeType === Node.TEXT_NODE) {
      s += child.nodeValue;
      continue;
    }
    if (child.nodeType !== Node.ELEMENT_NODE) continue;
    const el = child as Element;
    const inner = inlineOutline(el, marks);
    const tag = ({ b: 'strong', strong: 'strong', i: 'em', em: 'em', code: 'code' } as Record<string, string>)[el.localName];
    if (el.localName === 'br') s += '⏎';
    else if (el.localName === 'img') s += imageOutline(el);
    else if (el.localName === 'a') s += `⟨a ${address(el.getAttribute('href'))}⟩${inner}⟨/a⟩`;
    else if (tag && marks) s += `⟨${tag}⟩${inner}⟨/${tag}⟩`;
    // Blocks inside an item or a cell are apart.
    else s += el.localName === 'p' ? inner + ' ' : inner;
  }
  return s;
}

const imageOutline = (el: Element) => `⟨img ${el.getAttribute('alt') ?? ''} ${address(el.getAttribute('src'))}⟩`;

/** An address as written, whichever characters a reader percent-encoded; white space around it is no part of it. */
function address(url: string | null): string {
  try {
    return decodeURI(url ?? '').trim();
  } catch {
    return (url ?? '').trim();
  }
}

function tidy(s: string): string {
  let t = s.replace(/⟨(strong|em|code)⟩⟨\/\1⟩/g, '');
  // White space and breaks at the edge of a mark are the same text outside it.
  for (let before = ''; before !== t; ) {
    before = t;
    t = t.replace(/(⟨(?:strong|em)⟩)([ \t\n⏎]+)/g, '$2$1').replace(/([ \t\n⏎]+)(⟨\/(?:strong|em)⟩)/g, '$2$1');
  }
  // A line break takes the white space around it; a reader holds none at a block's end (nor a heading any).
  return t.replace(/[ \t\n\r]*⏎[ \t\n\r]*/g, '⏎').replace(/[ \t\n\r]+/g, ' ').replace(/⏎+((?:⟨\/[a-z]+⟩)*)$/, '$1').trim();
}

const inlineOf = (el: Element, marks: boolean, breaks = true) => {
  const t = tidy(inlineOutline(el, marks));
  return breaks ? t : t.replace(/⏎/g, ' ');
};

function outline(root: Element, marks = true): string[] {
  const out: string[] = [];
  for (const el of root.children) {
    const tag = el.localName;
    if (/^h[1-3]$/.test(tag)) out.push(`${tag}: ${inlineOf(el, marks, false)}`);
    else if (tag === 'blockquote') out.push(`quote [${outline(el, marks).join(' ; ')}]`);
    else if (tag === 'ul' || tag === 'ol') {
      const start = tag === 'ol' ? ` from ${el.getAttribute('start') ?? '1'}` : '';
      out.push(`${tag}${start} [${[...el.children].map((li) => inlineOf(li, marks)).join(' ; ')}]`);
    } else if (tag === 'pre') {
      const lang = /language-(\S+)/.exec(el.querySelector('code')?.className ?? '')?.[1] ?? '';
      out.push(`pre ${lang}: ${JSON.stringify((el.textContent ?? '').replace(/\n$/, ''))}`);
    } else if (tag === 'table') {
      const rows = [...el.querySelectorAll('tr')].map((tr) => [...tr.children].map((c) => inlineOf(c, marks, false)).join(' | '));
      out.push(`table [${rows.join(' / ')}]`);
    } else if (tag === 'hr') out.push('hr');
    else {
      const text = tag === 'img' ? imageOutline(el) : inlineOf(el, marks);
      if (text !== '') out.push(`p: ${text}`);
    }
  }
  return out;
}

const parseHtml = (html: string) => new DOMParser().parseFromString(html, 'text/html').body;

describe.skipIf(!CMARK)('htmlToMarkdown read back by cmark (skipped only where cmark is not installed: apt-get install cmark)', () => {
  it.each<[string, string, boolean?]>([
    ['a heading with an ampersand and an angle-bracketed word', '<h1>Report &amp; &lt;plan&gt;</h1><p>x &lt;b&gt;y&lt;/b&gt; &lt;http://a.b&gt; &lt;!-- c --&gt; 2 &lt; 3</p>'],
    ['paragraphs that look like blocks', '<p>1. not a list</p><p>2026) a year</p><p>- dash</p><p>+ plus</p><p>* star</p><p># hash</p><p>&gt; quote</p><p>---</p><p>***</p><p>_ _ _</p><p>~~~ tilde</p><p>```</p><p>[ref]: /url</p><p>    indented</p><p>&lt;div&gt;</p>'],
    ['line starts after a break', '<p>a<br>- b<br>--<br>c<br>=<br># d<br>1) e<br>&gt; f<br>    g</p>'],
    ['literal emphasis and link characters', '<p>*stars* _under_ [x](y) **bold** a*b 2*3*4 snake_case_name ![i](j) [k]</p>'],
    ['backslashes, backticks and references', '<p>a\\b \\* \\\\ end\\ `tick` ``two`` &amp;amp; &amp;copy; &amp;#65; AT&amp;T</p>'],
    ['marks next to their own characters', '<p><strong>*</strong> <em>_x_</em> a<strong> b </strong>c <strong>**</strong> d</p>'],
    ['links and images with awkward texts and targets', '<p><a href="https://e.com/a_(b)?c=1&amp;copy;d">a [b] *c*</a> wow!<a href="u">x</a> <a href="has space">s</a> <img src="a b.png" alt="a [alt] *x*"> <img src="data:image/png;base64,AA==" alt=""></p>'],
    ['an image on its own', '<img src="pic.png" alt="Pic"><p>t</p>'],
    ['an ordered list from 3', '<ol start="3"><li><p>c</p></li><li><p>d</p></li></ol>'],
    [
      'lists of one kind one after another',
      '<ul><li><p>a</p></li></ul><ul data-type="taskList"><li data-checked="false" data-type="taskItem"><label><input type="checkbox"><span></span></label><div><p>t</p></div></li></ul><p></p><ul><li><p>b</p></li></ul><ol><li><p>x</p></li></ol><ol start="5"><li><p>y</p></li></ol>',
    ],
    ['list items that look like blocks', '<ul><li><p>- nested?</p></li><li><p>1. no</p></li><li><p># no</p></li><li><p>[r]: /u</p></li></ul>'],
    ['a code block with its language, fences and blank lines inside', '<pre><code class="language-ts">const a = "```";\n\n\n\n````x\n</code></pre><pre><code>plain</code></pre>'],
    ['code spans holding backticks', '<p><code>a`b</code> <code>`x`</code> <code>*not*</code></p>'],
    ['a quote whose lines look like blocks', '<blockquote><p># not heading<br>- not list<br><br>same quote</p></blockquote>'],
    ['headings ending in number signs', '<h2>C #</h2><h3>#</h3><h1>a<br>b</h1>'],
    ['runs of breaks inside a paragraph', '<p>a<br><br>b<br><br><br><br>c</p>'],
    [
      'breaks next to marks, links, spaces, backslashes and the ends of blocks',
      '<p><br>a <br> b\\<br><strong>c<br></strong>d<em><br>e</em> <a href="u">f<br>g</a><br>  </p><ul><li><p>h<br>i</p></li></ul><blockquote><p><br>j<br></p></blockquote>',
    ],
    ['emphasis a reader could not close is written as its text', '<p>a<strong>(x)</strong>b <em>.</em>c <em>[</em>d<strong>]</strong>(e)</p>', false],
  ])('%s', (_name, html, marks = true) => {
    expect(outline(readMarkdown(htmlToMarkdown(html)), marks)).toEqual(outline(parseHtml(html), marks));
  });

  const table =
    '<table style="min-width: 50px"><colgroup><col style="min-width: 25px"><col style="min-width: 25px"></colgroup><tbody>' +
    '<tr><th colspan="1" rowspan="1"><p>H1</p></th><th colspan="1" rowspan="1"><p>H2 *</p></th></tr>' +
    '<tr><td colspan="1" rowspan="1"><p>a | b</p></td><td colspan="1" rowspan="1"><p><strong>c</strong> <code>d|e</code></p><p>f</p></td></tr>' +
    '<tr><td colspan="1" rowspan="1"><p></p></td><td colspan="1" rowspan="1"><p>&lt;g&gt;</p></td></tr></tbody></table>';

  it('a table stays a row per line, its cells apart', () => {
    const [paragraph] = readMarkdown(htmlToMarkdown(table)).children;
    // A plain reader takes the escaped pipe as text; a code span keeps its backslash.
    expect(paragraph.textContent!.split('\n')).toEqual(['| H1 | H2 * |', '| --- | --- |', '| a | b | c d\\|e f |', '|  | <g> |']);
  });

  it.skipIf(!CMARK_GFM)('a table reads back as the same table where pipe tables are read (needs cmark-gfm)', () => {
    expect(outline(readMarkdown(htmlToMarkdown(table), true))).toEqual(outline(parseHtml(table)));
  });
});

describe('htmlToText', () => {
  it.each([
    ['an empty editor', '<p></p>', '\n'],
    ['references decoded, a break a line', '<p>a&amp;b</p><p>c<br>d</p>', 'a&b\nc\nd\n'],
    ['every kind of break tag, any case', '<P>a<BR>b<br/>c<br />d</P>', 'a\nb\nc\nd\n'],
    ['headings, quotes and divisions end lines', '<h1>T</h1><h6>s</h6><blockquote><p>q</p></blockquote><div>d</div>', 'T\ns\nq\n\nd\n'],
    ['list items stand alone, without bullets', '<ul><li><p>one</p></li><li><p>two</p></li></ul>', 'one\n\ntwo\n'],
    ['cells of a row run together', '<table><tbody><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></tbody></table>', '12\n3\n'],
    ['nested inline markup leaves its text', '<p><strong><em>bo<u>ld</u></em></strong> <a href="x">l</a></p>', 'bold l\n'],
    ['character references', '<p>&lt;tag&gt; &quot;q&quot; &#233;&eacute; &nbsp;x</p>', '<tag> "q" éé \u00a0x\n'],
    ['an escaped tag stays text', '<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>', '<script>alert(1)</script>\n'],
    ['runs of line feeds fold to two', '<p>a</p><p></p><p></p><p>b</p>', 'a\n\nb\n'],
    [
      'a ">" inside an attribute value or a comment',
      '<p><img alt="1 > 0" src="x">hi<!-- x > y --></p><p><a title=\'a</p>b\' href="u">l</a></p>',
      'hi\nl\n',
    ],
    ['a "<" that starts no tag', '<p>1 < 2</p><p>3</p>', '1 < 2\n3\n'],
  ])('%s', (_name, html, text) => {
    expect(htmlToText(html)).toBe(text);
  });
});

describe('sheetToCsv', () => {
  it('writes the whole width, evaluates formulas and drops trailing empty rows', () => {
    const engine = fakeEngine({ '=1+1': '2' });
    expect(sheetToCsv(sheet({ A1: 'a,b', B2: '=1+1' }), engine.factory)).toBe('"a,b",,,,,\r\n,2,,,,\r\n');
  });

  it('evaluates with the real engine, once for the whole sheet', () => {
    const cells: Record<string, string> = { A1: '1', A2: '=A1*2', A3: '=A2+A1', B1: '=SUM(A1:A3)', C1: '=1/0' };
    let made = 0;
    const counting: SheetEvaluatorFactory = (c) => {
      made++;
      return realEngine(c);
    };
    expect(sheetToCsv(sheet(cells, 3, 3), counting)).toBe('1,6,#ERR\r\n2,,\r\n3,,\r\n');
    expect(made).toBe(1);
    expect(sheetToCsv(sheet(cells, 3, 3))).toBe('1,6,#ERR\r\n2,,\r\n3,,\r\n');
  });

  it.each([
    ['a double quote', 'say "hi"', '"say ""hi"""'],
    ['a comma', 'a,b', '"a,b"'],
    ['a line feed', 'a\nb', '"a\nb"'],
    ['a carriage return', 'a\rb', '"a\rb"'],
    ['nothing to quote', "it's ; fine", "it's ; fine"],
    ['a space before the equals sign', ' =1+1', ' =1+1'],
  ])('a cell with %s', (_name, text, field) => {
    expect(sheetToCsv(sheet({ A1: text }, 1, 1), fakeEngine().factory)).toBe(`${field}\r\n`);
  });

  it('hands the engine every formula that starts with "=", and nothing else', () => {
    const engine = fakeEngine({ '=A1': 'x', '= 2': '2' });
    expect(sheetToCsv(sheet({ A1: '=A1', B1: '= 2', C1: ' =3', D1: 'x=1' }, 4, 1), engine.factory)).toBe('x,2, =3,x=1\r\n');
    expect(engine.asked.sort()).toEqual(['= 2', '=A1']);
    expect(engine.made).toHaveLength(1);
  });

  it.each([
    ['no cells', sheet({})],
    ['only empty texts', sheet({ A1: '', C9: '' })],
    ['a formula that gives the empty text', sheet({ B2: '=""' })],
    ['no columns', sheet({ A1: 'x' }, 0)],
  ])('a sheet with %s gives just CR LF', (_name, body) => {
    expect(sheetToCsv(body, fakeEngine({ '=""': '' }).factory)).toBe('\r\n');
  });

  it('keeps empty rows between filled ones', () => {
    expect(sheetToCsv(sheet({ A1: '1', B3: '3' }, 2, 5), fakeEngine().factory)).toBe('1,\r\n,\r\n,3\r\n');
  });

  it.each([
    ['keys beyond the grid', sheet({ A1: 'a', G1: 'g', A25: 'r', A999999999: 'far' }), 'a,,,,,\r\n'],
    ['keys the grid does not name', sheet({ a1: 'x', A01: 'y', '1A': 'z', A0: 'w', B1: 'b' }, 2, 2), ',b\r\n'],
    ['cell values that are not text', sheet({ A1: 5 as unknown as string, B1: 'b' }, 2, 1), ',b\r\n'],
    ['a huge row and column count', { ...sheet({ B2: 'x' }), rows: 1e15, cols: 1e12 }, `${','.repeat(MAX_SHEET_COLS - 1)}\r\n,x${','.repeat(MAX_SHEET_COLS - 2)}\r\n`],
    ['sizes that are not numbers', { ...sheet({ A1: 'x' }), rows: '9', cols: null }, '\r\n'],
    ['negative and fractional sizes', { ...sheet({ A1: 'x', B1: 'y', A2: 'z' }), rows: 1.9, cols: -3 }, '\r\n'],
    ['fractional sizes rounded down', { ...sheet({ A1: 'x', B1: 'y', A2: 'z' }), rows: 1.9, cols: 2.5 }, 'x,y\r\n'],
    ['cells that are not a map', { ...sheet({}), cells: ['A1'] }, '\r\n'],
  ])('a body with %s stays inside its grid', (_name, body, csv) => {
    expect(sheetToCsv(body, fakeEngine().factory)).toBe(csv);
  });

  it.each([null, undefined, 'text', 7, []])('does not fail on the body %j', (body) => {
    expect(sheetToCsv(body, fakeEngine().factory)).toBe('\r\n');
  });

  it('writes the last column of the widest sheet the grid holds', () => {
    const body = sheet({ A1: 'first', ZZZ1: 'last' }, MAX_SHEET_COLS, 1);
    expect(sheetToCsv(body, fakeEngine().factory)).toBe(`first${','.repeat(MAX_SHEET_COLS - 1)}last\r\n`);
  });
});

describe('sheetToHtml', () => {
  it.each([
    ['an empty sheet', sheet({}), 'Q1 & Q2', '<h1>Q1 &amp; Q2</h1><p></p>'],
    ['only empty texts', sheet({ B2: '' }), 't', '<h1>t</h1><p></p>'],
    [
      'the used range, row 1 in bold, formulas by value',
      sheet({ A1: 'Item', B1: 'Cost', A2: 'Tea', B2: '=2*2', B4: '<b>' }),
      '"T" <x>',
      '<h1>"T" &lt;x&gt;</h1><p><strong>Item  ·  Cost</strong></p><p>Tea  ·  4</p><p>  ·  </p><p>  ·  &lt;b&gt;</p>',
    ],
    ['a single cell away from A1', sheet({ C2: 'x' }), 't', '<h1>t</h1><p><strong>  ·    ·  </strong></p><p>  ·    ·  x</p>'],
    ['a key with a leading zero widens the range only', sheet({ A1: 'a', B03: 'b' }), 't', '<h1>t</h1><p><strong>a  ·  </strong></p><p>  ·  </p><p>  ·  </p>'],
    ['keys beyond the grid', sheet({ A1: 'a', A999999999: 'far', ZZZZZZZZZZZZ1: 'wide' }), 't', '<h1>t</h1><p><strong>a</strong></p>'],
    ['a column past Z', sheet({ AA1: 'z' }, 30, 2), 't', `<h1>t</h1><p><strong>${'  ·  '.repeat(26)}z</strong></p>`],
    [
      'keys past the row and column counts widen the range',
      sheet({ A1: 'a', G1: 'g', A4: 'r' }, 6, 3),
      't',
      `<h1>t</h1><p><strong>a${'  ·  '.repeat(6)}g</strong></p><p>${'  ·  '.repeat(6)}</p><p>${'  ·  '.repeat(6)}</p><p>r${'  ·  '.repeat(6)}</p>`,
    ],
    ['a key of row 0 widens the columns only', sheet({ A1: 'a', C0: 'c' }, 1, 1), 't', '<h1>t</h1><p><strong>a  ·    ·  </strong></p>'],
  ])('%s', (_name, body, title, html) => {
    expect(sheetToHtml(body, title, fakeEngine({ '=2*2': '4' }).factory)).toBe(html);
  });

  it('reads back in the DOM as the title and a paragraph of values per row of the used range', () => {
    const cells = { A1: '<b>x</b>', B1: 'a & b', A2: '&amp;', B2: '</p><p>', C3: '<!-- c', A3: '"q" \'r\'' };
    const doc = parseHtml(sheetToHtml(sheet(cells, 2, 2), '<T> & "U"', fakeEngine().factory));
    expect(doc.querySelector('h1')!.textContent).toBe('<T> & "U"');
    const rows = [...doc.querySelectorAll('p')].map((p) => p.textContent!.split('  ·  '));
    expect(rows).toEqual([['<b>x</b>', 'a & b', ''], ['&amp;', '</p><p>', ''], ['"q" \'r\'', '', '<!-- c']]);
    expect(doc.querySelector('p')!.firstElementChild!.localName).toBe('strong');
    expect(doc.querySelectorAll('body > *')).toHaveLength(4);
  });

  it('evaluates the whole sheet once with the real engine', () => {
    let made = 0;
    const counting: SheetEvaluatorFactory = (c) => {
      made++;
      return realEngine(c);
    };
    const body = sheet({ A1: '=B1+1', B1: '=C1*2', C1: '3', A2: '=CONCAT(A1,"!")' });
    expect(sheetToHtml(body, 'S', counting)).toBe('<h1>S</h1><p><strong>7  ·  6  ·  3</strong></p><p>7!  ·    ·  </p>');
    expect(made).toBe(1);
  });
});

const el = (over: Partial<SlideElement>): SlideElement => ({
  id: 'e', type: 'text', x: 0, y: 0, w: 10, text: '', size: 24, weight: 400, color: '', align: 'left', ...over,
});

const deck = (...slides: SlideElement[][]): DeckBody => ({
  theme: 'clean',
  font: 'x',
  slides: slides.map((elements, i) => ({ id: `s${i}`, bg: '#fff', elements })),
});

describe('slidesToOutline and slidesToHtml', () => {
  const mixed = deck(
    [el({ text: 'Title' }), el({ type: 'image', src: 'data:image/png;base64,AA==' }), el({ text: 'a\nb & <c>' })],
    [el({ type: 'image' }), el({ type: 'shape', shape: 'rect' })],
    [el({ text: '' }), el({ text: 'Only' })],
  );

  it('outlines every slide, one without text included', () => {
    expect(slidesToOutline(mixed)).toBe('# Slide 1\nTitle\na\nb & <c>\n\n# Slide 2\n\n\n# Slide 3\nOnly\n');
  });

  it('slidesToHtml reads back in the DOM as each slide\'s texts', () => {
    const tricky = deck([el({ text: '<h1>T</h1> & "q"' }), el({ text: 'a &amp; b\n<script>x</script>\n</p>' })]);
    const doc = parseHtml(slidesToHtml(tricky));
    expect([...doc.children].map((e) => e.localName)).toEqual(['h2', 'p']);
    expect(doc.querySelector('h2')!.textContent).toBe('<h1>T</h1> & "q"');
    const p = doc.querySelector('p')!;
    expect([...p.childNodes].map((n) => (n.nodeName === 'BR' ? '\n' : n.textContent)).join('')).toBe('a &amp; b\n<script>x</script>\n</p>');
  });

  it('gives a heading per slide, its number when it has no text', () => {
    expect(slidesToHtml(mixed)).toBe('<h2>Title</h2><p>a<br>b &amp; &lt;c&gt;</p><h2>Slide 2</h2><h2>Only</h2>');
  });

  it.each([
    ['no slides', { theme: 'clean', font: '', slides: [] }, '\n', ''],
    ['slides that are not a list', { slides: 'x' }, '\n', ''],
    ['a slide without elements', { slides: [{ id: 's' }, null] }, '# Slide 1\n\n\n# Slide 2\n\n', '<h2>Slide 1</h2><h2>Slide 2</h2>'],
    ['texts that are not text', { slides: [{ elements: [{ text: 5 }, null, { text: 'ok' }] }] }, '# Slide 1\nok\n', '<h2>ok</h2>'],
  ])('does not fail on a deck with %s', (_name, body, outline, html) => {
    expect(slidesToOutline(body)).toBe(outline);
    expect(slidesToHtml(body)).toBe(html);
  });
});

describe('htmlToSlides', () => {
  const title = (id: string, text: string, ink = '#16161a') => ({
    id, type: 'text', x: 8, y: 12, w: 84, text, size: 44, weight: 700, color: ink, align: 'left',
  });
  const line = (id: string, y: number, text: string, ink = '#16161a') => ({
    id, type: 'text', x: 8, y, w: 84, text, size: 24, weight: 400, color: ink, align: 'left',
  });

  it('opens a slide at each level-1 or level-2 heading, "Slide 1" for text before any', () => {
    expect(htmlToSlides('<p>intro</p><h2>Next</h2><p>one</p>')).toEqual({
      theme: 'clean',
      font: '-apple-system, "Segoe UI", system-ui, sans-serif',
      slides: [
        { id: 'sx0', bg: '#ffffff', elements: [title('x1', 'Slide 1'), line('x2', 32, 'intro')] },
        { id: 'sx3', bg: '#ffffff', elements: [title('x4', 'Next'), line('x5', 32, 'one')] },
      ],
    });
  });

  it('writes members in the order of the format', () => {
    const [slide] = htmlToSlides('<h1>T</h1><p>b</p>').slides;
    expect(Object.keys(slide)).toEqual(['id', 'bg', 'elements']);
    expect(Object.keys(slide.elements[1])).toEqual(['id', 'type', 'x', 'y', 'w', 'text', 'size', 'weight', 'color', 'align']);
  });

  it.each([
    ['an empty editor', '<p></p>', [[title('x1', 'Untitled')]]],
    ['blank blocks only', '<p>  </p><h1> </h1><ul><li><p></p></li></ul>', [[title('x1', 'Untitled')]]],
    ['a level-3 heading as body text', '<h1>A</h1><h3>b</h3>', [[title('x1', 'A'), line('x2', 32, 'b')]]],
    ['trimmed texts', '<h1>  A  </h1><p>  b </p>', [[title('x1', 'A'), line('x2', 32, 'b')]]],
    ['a list run together', '<h1>L</h1><ul><li><p>one</p></li><li><p>two</p></li></ul>', [[title('x1', 'L'), line('x2', 32, 'onetwo')]]],
    [
      'body positions that stop at 84',
      '<h1>P</h1><p>1</p><p>2</p><p>3</p><p>4</p><p>5</p><p>6</p>',
      [[title('x1', 'P'), line('x2', 32, '1'), line('x3', 48, '2'), line('x4', 64, '3'), line('x5', 80, '4'), line('x6', 84, '5'), line('x7', 84, '6')]],
    ],
    ['a new heading starts again at 32', '<h1>A</h1><p>1</p><p>2</p><h2>B</h2><p>3</p>', [
      [title('x1', 'A'), line('x2', 32, '1'), line('x3', 48, '2')],
      [title('x5', 'B'), line('x6', 32, '3')],
    ]],
    ['ids past 9 in base 36', '<h1>A</h1>' + '<p>p</p>'.repeat(10), [[title('x1', 'A'), ...Array.from({ length: 10 }, (_, i) => line('x' + (i + 2).toString(36), Math.min(32 + 16 * i, 84), 'p'))]]],
  ])('%s', (_name, html, slides) => {
    const made = htmlToSlides(html).slides;
    expect(made.map((s) => s.elements)).toEqual(slides);
    expect(made[0].id).toBe('sx0');
  });

  it.each([
    ['stage', 'stage', '#0d0d12', '#f5f5f7', 'Georgia, "Times New Roman", serif'],
    ['paper', 'paper', '#faf8f4', '#211f1c', '"Iowan Old Style", Georgia, serif'],
    ['an unknown key, kept as given, in clean colours', 'neon', '#ffffff', '#16161a', '-apple-system, "Segoe UI", system-ui, sans-serif'],
    ['a key from the object prototype', 'toString', '#ffffff', '#16161a', '-apple-system, "Segoe UI", system-ui, sans-serif'],
  ])('the theme %s', (_name, key, bg, ink, font) => {
    const made = htmlToSlides('<h1>T</h1><p>b</p>', key);
    expect(made).toMatchObject({ theme: key, font });
    expect(made.slides[0].bg).toBe(bg);
    expect(made.slides[0].elements.map((e) => e.color)).toEqual([ink, ink]);
  });

  it('numbers each call from 0', () => {
    htmlToSlides('<h1>a</h1><h1>b</h1>');
    expect(htmlToSlides('<h1>c</h1>').slides[0]).toMatchObject({ id: 'sx0', elements: [{ id: 'x1' }] });
  });
});

describe('escapeHtml', () => {
  it.each([
    ['a & b', 'a &amp; b'],
    ['<p class="x">', '&lt;p class="x"&gt;'],
    ['&amp;', '&amp;amp;'],
    ["'quotes' \"stay\"", "'quotes' \"stay\""],
  ])('%s', (text, escaped) => {
    expect(escapeHtml(text)).toBe(escaped);
  });
});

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

describe('exportToFile', () => {
  let host: FakeHost;
  let answer: unknown;
  beforeEach(() => {
    host = bridge.host = createFakeHost();
    host.handlers.default_documents_dir = () => '/home/u/Pelmora Marlune';
    host.handlers['plugin:dialog|save'] = () => answer;
  });

  it('writes the text where the dialog says and resolves true', async () => {
    answer = '/home/u/out/Plan.md';
    await expect(exportToFile('Plan', 'md', 'Markdown', '# Plan\n')).resolves.toBe(true);
    expect(host.files.get('/home/u/out/Plan.md')).toBe('# Plan\n');
    expect(host.calls.find(([cmd]) => cmd === 'plugin:dialog|save')![1]).toEqual({
      defaultPath: '/home/u/Pelmora Marlune/Plan.md',
      filters: [{ name: 'Markdown', extensions: ['md'] }],
    });
  });

  it('a cancelled dialog writes nothing and resolves false', async () => {
    answer = null;
    await expect(exportToFile('Plan', 'txt', 'Text', 'x')).resolves.toBe(false);
    expect(host.files.size).toBe(0);
    expect(host.calls.map(([cmd]) => cmd)).not.toContain('write_text_file');
  });

  it.each([
    ['the write', 'write_text_file', 'Permission denied (os error 13)'],
    ['the dialog', 'plugin:dialog|save', 'dialog failed'],
  ])('rejects with the text when %s fails', async (_name, cmd, text) => {
    answer = '/home/u/ro/Plan.txt';
    host.handlers[cmd] = () => {
      throw text;
    };
    await expect(exportToFile('Plan', 'txt', 'Text', 'x')).rejects.toBe(text);
  });
});
