import { describe, expect, it } from 'vitest';
import { createDocument, getSchema } from '@tiptap/core';
import { Fragment, type Node as PMNode } from '@tiptap/pm/model';
import { splitTopLevelBlocks } from './htmlBlocks';
import { richTextExtensions } from './richText';
import { generatedBlock as block } from '../testing/generatedHtml';
import { random } from '../testing/random';

const schema = getSchema(richTextExtensions({ placeholder: '', images: true, tables: true, taskLists: true }));

// Each run parsed on its own, the blocks put one after another.
function parsedInRuns(runs: string[]): PMNode {
  const blocks: PMNode[] = [];
  for (const run of runs) createDocument(run, schema).forEach((node) => blocks.push(node));
  return schema.topNodeType.create(null, Fragment.fromArray(blocks));
}

const EVERY_KIND =
  '<h1>Plan</h1><p>one <strong>two</strong> &amp; "three"\u00a0four <a href="https://example.com/?a=1&amp;b=>">link</a></p>' +
  '<img src="data:image/png;base64,iVBORw0KGgo=">' +
  '<ul data-type="taskList"><li data-checked="true" data-type="taskItem"><label><input type="checkbox" checked="checked"><span></span></label><div><p>task</p></div></li></ul>' +
  '<table style="min-width: 50px"><colgroup><col><col></colgroup><tbody><tr><th colspan="1" rowspan="1"><p>h</p></th><th><p>i</p></th></tr><tr><td><p>a</p></td><td><p>b</p></td></tr></tbody></table>' +
  '<pre><code>\nx &lt; y</code></pre><ol start="3"><li><p>three</p><ul><li><p>deeper</p></li></ul></li></ol>' +
  '<blockquote><p style="text-align: justify">quoted <mark data-color="#fff3b0" style="background-color: #fff3b0; color: inherit">marked</mark></p></blockquote>' +
  '<h2><span style="font-size: 18px; font-family: Georgia">styled</span></h2><p></p><hr><p>last<br>line</p>';

// Input another program may have written: the parser's recovery must come out the same.
const CASES: [string, string][] = [
  ['every kind of block', EVERY_KIND.repeat(3)],
  ['a formatting element left open across blocks', '<p>a</p><p><b>bold</p><p>still bold?</p><p>c</p>'],
  ['a formatting element outliving its paragraph', '<p><i>x</p></p><p>z</p><p>w</p>'],
  ['a block inside a paragraph', '<p>a</p><p>b<div>c</div>d</p><p>e</p><h3>f</h3>'],
  ['text at the top between blocks', '<p>a</p>loose <em>text</em><p>b</p>more<h1>c</h1>'],
  ['whitespace between blocks', '<p>a</p>\n<p>b</p>\n  <ul>\n  <li><p>c</p></li>\n</ul>\n<p>d</p>'],
  ['a comment', '<p>a</p><!-- <p>hidden</p> --><p>b</p><p>c</p>'],
  ['list items left open', '<p>a</p><ul><li>one<li>two</ul><p>b</p><ol><li><p>x</p></ol><p>c</p>'],
  ['a stray closing tag', '<p>a</p></p><p>b</p></div><p>c</p>'],
  ['content in a table outside its cells', '<p>a</p><table><p>fostered</p><tr><td>1</td></tr></table><p>b</p>'],
  ['a link inside a link', '<p>a</p><p><a href="x">one <a href="y">two</a></a></p><p>b</p>'],
  ['upper-case tags and odd attributes', '<P CLASS=x>a</P><H2 title="a > b" data-x=\'<p>\'>b</H2><p>c</p>'],
  ['a raw-text element', '<p>a</p><style>p { color: red } </p><p></style><p>b</p>'],
  ['a self-closing div', '<p>a</p><div/><p>b</p><p>c</p>'],
  ['foreign content', '<p>a</p><svg><p>x</p></svg><p>b</p>'],
  ['a less-than sign in text', '<p>a < b</p><p>c <3 d</p><p>e</p>'],
  ['a bogus comment', '<p>a</p></ p><p>b</p><p>c</p>'],
  ['an unclosed last block', '<p>a</p><p>b</p><p>unclosed <strong>bold'],
  ['divs around blocks', '<div><p>a</p></div><div><p>b</p></div><p>c</p>'],
  ['loose text in tables, put in front of each', '<table>x<tr><td>1</td></tr></table><table>y<tr><td>2</td></tr></table><p>z</p><p>w</p>'],
  ['an element in a table row, put in front of the table', '<p>a</p><table><tr><b>x</b><td>1</td></tr></table><p>b</p><p>c</p>'],
  ['a quote inside a tag, not after "="', '<b a=x"y><b>Z" c>I</b><p>1</p><p>2</p><p>3</p>'],
  ['a quote before a raw-text element', '<p a=x"y><textarea>Z" c></p><p>I</textarea></p><p>1</p><p>2</p>'],
  ['a quote before a table', '<p a=x\'y>a</p><table a=\'"><tr><td>1</td></tr></table><p>b</p><p>c</p>'],
  ['a "<" in a tag', '<p a<b>x</p><p>y</p><p c=<d>z</p><p>w</p>'],
  ['a cell without its row', '<p>a</p><table><td>1</td></table><p>b</p><p>c</p>'],
  ['a paragraph closed by a block inside a mark', '<p>a</p><p><span>b<div>c</div>d</span></p><p>e</p>'],
  ['a picture inside a paragraph, the text after it left open', '<p>a<img src="data:image/png;base64,AA==">b </p><pre><code>c</code></pre><p>d</p>'],
  ['a picture inside a paragraph before a table that moves content', '<p>a<img src="data:image/png;base64,AA==">b</p><table><tr><b>x</b><td>1</td></tr></table><p>c</p>'],
  ['pictures ending their paragraphs, as Insert › Image puts them', '<p>a</p><p><img src="data:image/png;base64,AA=="></p><h2>b</h2><p>c <img src="data:image/png;base64,AA=="></p>loose<p>d</p>'],
  ['a heading the editor has no level for', '<p>a</p><h6> b</h6><p>c</p><h5>d </h5><p>e</p>'],
];

describe('splitTopLevelBlocks', () => {
  it.each(CASES)('parses the same in runs as whole: %s', (_name, html) => {
    const runs = splitTopLevelBlocks(html, 1);
    expect(runs.join('')).toBe(html);
    expect(parsedInRuns(runs).eq(createDocument(html, schema))).toBe(true);
  });

  it('cuts a body of plain blocks at every block past the run length', () => {
    const html = EVERY_KIND.repeat(3);
    const runs = splitTopLevelBlocks(html, 1);
    // Every top-level block but the picture and the rule, which cut neither side.
    expect(runs.length).toBeGreaterThan(20);
    for (const run of runs.slice(0, -1)) expect(run).toMatch(/^<(p|h\d|ul|ol|blockquote|table|pre)[\s>][\s\S]*<\/(p|h\d|ul|ol|blockquote|table|pre)>$/);
    const long = splitTopLevelBlocks(html, 400);
    expect(long.length).toBeGreaterThan(1);
    for (const run of long.slice(0, -1)) expect(run.length).toBeGreaterThanOrEqual(400);
  });

  it('cuts on past a picture that ends its paragraph, and not past one with more after it', () => {
    const img = '<img src="data:image/png;base64,AA==">';
    expect(splitTopLevelBlocks(`<p>a</p><p>${img}</p><p>b</p><p>c</p>`, 1)).toEqual(['<p>a</p>', `<p>${img}</p>`, '<p>b</p>', '<p>c</p>']);
    // A cut is made once the block after it is read whole: these stay one run.
    expect(splitTopLevelBlocks(`<p>a</p><p>${img}b</p><p>c</p>`, 1)).toHaveLength(1);
    expect(splitTopLevelBlocks(`<p>a</p><p><b>${img}</b></p><p>c</p>`, 1)).toHaveLength(1);
  });

  it('keeps what it cannot read whole from there on', () => {
    const html = '<p>a</p><p>b</p><!-- c --><p>d</p><p>e</p>';
    expect(splitTopLevelBlocks(html, 1)).toEqual(['<p>a</p>', '<p>b</p><!-- c --><p>d</p><p>e</p>']);
    expect(splitTopLevelBlocks('<p>one block</p>', 1)).toEqual(['<p>one block</p>']);
    expect(splitTopLevelBlocks('', 1)).toEqual(['']);
  });
});

// Generated bodies cut at every place the scan allows.
const bodyOf = (html: string) => new DOMParser().parseFromString(`<body>${html}</body>`, 'text/html').body.innerHTML;

describe('splitTopLevelBlocks on generated bodies', () => {
  it.each(Array.from({ length: 8 }, (_, i) => [i * 50 + 1, i * 50 + 50]))('bodies %d to %d parse the same in runs as whole', (first, last) => {
    let cuts = 0;
    for (let seed = first; seed <= last; seed++) {
      const r = random(seed);
      let html = '';
      for (let n = 3 + Math.floor(r() * 12); n > 0; n--) html += block(r);
      const runs = splitTopLevelBlocks(html, 1);
      cuts += runs.length - 1;
      const context = `(seed ${seed}) ${JSON.stringify(runs)}`;
      expect(runs.join(''), context).toBe(html);
      // The HTML parser's tree, then the editor's document.
      expect(runs.map(bodyOf).join(''), context).toBe(bodyOf(html));
      expect(parsedInRuns(runs).toJSON(), context).toEqual(createDocument(html, schema).toJSON());
    }
    // The bodies are cut, not left whole.
    expect(cuts).toBeGreaterThan(15);
  });
});
