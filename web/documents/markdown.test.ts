import { spawnSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { htmlToMarkdown } from './markdown';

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

