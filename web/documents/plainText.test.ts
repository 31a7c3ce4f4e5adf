import { describe, expect, it } from 'vitest';
import { htmlToText } from './plainText';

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

