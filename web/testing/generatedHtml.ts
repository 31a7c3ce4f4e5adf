import { pick } from './random';

// Bodies another program may have written, from every kind of block and the content the HTML
// parser reads in ways of its own: the tests that cut bodies into runs try them.
// Each list as [usual, odd]: an odd one now and then, so that a body is cut before it and
// perhaps after.
type Choices = readonly [readonly string[], readonly string[]];
const INLINE: Choices = [
  ['text', ' spaced  out ', 'a &amp; b &lt; c', 'x < y', 'x <3 y', '<b>bold</b>', '<i>it<b>both</b></i>', '<a href="u">link</a>',
    '<span style="color: red">red</span>', 'one<br>two', '<code>c</code>', '<B>UPPER</B>'],
  ['<img src="data:image/png;base64,AA==">', '<b>left open', '<textarea>a</p><p>b</textarea>', '<!-- note -->', '</p>', '<u a=x"y>quote</u>', '<s a=\'b c=">\'>odd</s>', '<b a=x"y><b>Z" c>'],
];
const ATTRIBUTES: Choices = [
  ['', '', ' class=x', ' title="a > b"', " data-x='<p>'", ' style="text-align: center"', ' a=<p>'],
  [' a=x"y', ' "q"', " b'c=d", ' =x', ' a="x"b="y"', ' a<b', " c='>"],
];
// What may stand in a table outside its cells: mostly nothing, sometimes what the parser moves out.
const IN_TABLE: Choices = [
  ['', '', '\n  '],
  ['loose', '<b>x</b>', '<p>moved</p>', '<div>d</div>', '&nbsp;', '<!-- c -->', '<td>no row</td>', '<style>td{}</style>', 'a < b'],
];
const choose = (r: () => number, [usual, odd]: Choices) => pick(r, r() < 0.04 ? odd : usual);

function inline(r: () => number): string {
  let out = '';
  for (let n = 1 + Math.floor(r() * 3); n > 0; n--) out += choose(r, INLINE);
  return out;
}

function table(r: () => number, depth: number): string {
  const rows: string[] = [];
  for (let n = 1 + Math.floor(r() * 3); n > 0; n--) {
    let row = '';
    for (let c = 1 + Math.floor(r() * 2); c > 0; c--) {
      const cell = r() < 0.5 ? 'td' : 'th';
      const content = depth < 1 && r() < 0.1 ? table(r, depth + 1) : `<p>${inline(r)}</p>`;
      row += choose(r, IN_TABLE) + `<${cell}${choose(r, ATTRIBUTES)}>${content}</${cell}>`;
    }
    rows.push(`<tr>${row}${choose(r, IN_TABLE)}</tr>`);
  }
  const cols = r() < 0.3 ? '<colgroup><col><col></colgroup>' : '';
  const body = r() < 0.7 ? `<tbody>${choose(r, IN_TABLE)}${rows.join('')}</tbody>` : rows.join(choose(r, IN_TABLE));
  return `<table${choose(r, ATTRIBUTES)}>${choose(r, IN_TABLE)}${cols}${body}${choose(r, IN_TABLE)}</table>`;
}

/** One top-level block (or what stands between blocks) of a body another program may have written. */
export function generatedBlock(r: () => number): string {
  const a = choose(r, ATTRIBUTES);
  switch (Math.floor(r() * 14)) {
    case 0:
    case 1:
    case 2:
      return `<p${a}>${inline(r)}</p>`;
    case 3:
      return `<h${1 + Math.floor(r() * 6)}${a}>${inline(r)}</h${1 + Math.floor(r() * (r() < 0.9 ? 3 : 6))}>`;
    case 4:
      return `<${r() < 0.5 ? 'ul' : 'ol'}${a}><li><p>${inline(r)}</p>${r() < 0.3 ? `<ul><li>${inline(r)}</li></ul>` : ''}</li><li>${inline(r)}${r() < 0.5 ? '</li>' : ''}</${r() < 0.9 ? 'ul' : 'ol'}>`;
    case 5:
      return `<blockquote${a}><p>${inline(r)}</p></blockquote>`;
    case 6:
    case 7:
      return table(r, 0);
    case 8:
      return `<pre${a}><code>\n${pick(r, ['x &lt; y', 'a\n\nb', '<b>c</b>'])}</code></pre>`;
    case 9:
      return pick(r, ['<hr>', '<img src="data:image/png;base64,AA==">', '<br>', '<p><img src="data:image/png;base64,AA=="></p>', '<p>a <img src="data:image/png;base64,AA=="></p>']);
    case 10:
      return `<ul data-type="taskList"><li data-checked="true" data-type="taskItem"><label><input type="checkbox" checked="checked"><span></span></label><div><p>${inline(r)}</p></div></li></ul>`;
    case 11:
      return `<div${a}>${r() < 0.5 ? `<p>${inline(r)}</p>` : inline(r)}</div>`;
    case 12:
      return r() < 0.7 ? pick(r, ['\n', ' ', 'loose text', '<P>upper</P>']) : pick(r, ['<!-- c -->', '<p/>', '</div>', '<b a=x"y><b>Z" c>']);
    default:
      return `<p>${inline(r)}</p>` + pick(r, ['', '\n']);
  }
}
