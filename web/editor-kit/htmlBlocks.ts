// Cuts a body's HTML into runs of whole top-level blocks, so that a long body can
// be parsed and drawn a run at a time. A cut is made only where the engine's HTML
// parser is back at the top with nothing carried over (no open element, no
// formatting element left to reopen), between two blocks the editor reads as
// blocks of their own, so parsing the runs one after another gives exactly what
// parsing the whole does. Anything the scan does not fully understand (comments,
// raw-text elements, foreign content, a tag closed out of order, a block inside
// a paragraph) ends the cutting there: the rest stays one run.

// Blocks that may stand on either side of a cut.
const CUT_BLOCKS = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'ul', 'ol', 'blockquote', 'table', 'pre']);
const VOID = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
// Elements whose content the parser does not read as markup, or reads by other rules.
const UNSCANNED = new Set([
  'script', 'style', 'textarea', 'title', 'xmp', 'iframe', 'noembed', 'noframes', 'noscript', 'plaintext',
  'template', 'svg', 'math', 'html', 'head', 'body', 'frameset', 'frame', 'select', 'option', 'optgroup', 'form',
  'button', 'image', 'isindex', 'listing', 'nobr', 'object', 'applet', 'marquee', 'caption', 'table-head',
]);
// Inside these only phrasing content keeps the structure as written: most other
// start tags close them implicitly.
const PHRASING_ONLY = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'pre']);
const PHRASING = new Set([
  'a', 'abbr', 'b', 'bdi', 'bdo', 'br', 'cite', 'code', 'data', 'del', 'dfn', 'em', 'i', 'img', 'ins', 'kbd',
  'mark', 'q', 's', 'samp', 'small', 'span', 'strike', 'strong', 'sub', 'sup', 'time', 'u', 'var', 'wbr', 'label',
  'input',
]);

const isLetter = (code: number) => (code >= 65 && code <= 90) || (code >= 97 && code <= 122);

/** Where the tag that starts at `at` (just after '<' or '</') ends, and its lower-case name. */
function readTag(html: string, at: number): { name: string; end: number; selfClosing: boolean } | null {
  let i = at;
  while (i < html.length) {
    const c = html.charCodeAt(i);
    if (isLetter(c) || (c >= 48 && c <= 57) || c === 45) i++;
    else break;
  }
  const name = html.slice(at, i).toLowerCase();
  let quote = 0;
  for (; i < html.length; i++) {
    const c = html.charCodeAt(i);
    if (quote) {
      if (c === quote) quote = 0;
    } else if (c === 34 || c === 39) {
      quote = c;
    } else if (c === 60) {
      return null; // a '<' inside a tag: the parser's recovery is not ours to guess
    } else if (c === 62) {
      return { name, end: i + 1, selfClosing: html.charCodeAt(i - 1) === 47 };
    }
  }
  return null;
}

/**
 * `html` as consecutive runs that join back to it exactly, each of about
 * `runChars` characters or more and ending between two top-level blocks. One run
 * when no cut can be made safely.
 */
export function splitTopLevelBlocks(html: string, runChars: number): string[] {
  const runs: string[] = [];
  const open: string[] = [];
  let runStart = 0;
  let lastBlock = '';
  let i = 0;
  while (i < html.length) {
    const lt = html.indexOf('<', i);
    if (lt < 0) break;
    // Text at the top stands in a paragraph of its own making: no cut next to it.
    if (open.length === 0 && lt > i) lastBlock = '';
    const next = html.charCodeAt(lt + 1);
    if (next === 47 /* / */ && isLetter(html.charCodeAt(lt + 2))) {
      const tag = readTag(html, lt + 2);
      if (!tag || open.pop() !== tag.name) break;
      i = tag.end;
      if (open.length === 0) lastBlock = CUT_BLOCKS.has(tag.name) ? tag.name : '';
      continue;
    }
    if (!isLetter(next)) {
      // A comment, a doctype, a processing instruction or a bogus comment ("</ "), or a
      // '<' the parser keeps as text.
      if (next === 33 || next === 47 || next === 63) break;
      i = lt + 1;
      if (open.length === 0) lastBlock = '';
      continue;
    }
    const tag = readTag(html, lt + 1);
    if (!tag || UNSCANNED.has(tag.name)) break;
    const inside = open.at(-1);
    if (inside !== undefined && PHRASING_ONLY.has(inside) && !PHRASING.has(tag.name)) break;
    if (tag.name === 'a' && open.includes('a')) break;
    if (['li', 'dd', 'dt', 'tr', 'td', 'th', 'tbody', 'thead', 'tfoot', 'colgroup'].includes(tag.name) && open.at(-1) === tag.name) break;
    if (open.length === 0) {
      if (lastBlock && CUT_BLOCKS.has(tag.name) && lt - runStart >= runChars) {
        runs.push(html.slice(runStart, lt));
        runStart = lt;
      }
      lastBlock = '';
    }
    if (VOID.has(tag.name)) {
      // A void element at the top is a block of its own or text's; neither side cuts.
    } else if (tag.selfClosing) {
      break; // "<div/>" opens a div in HTML: leave such input whole
    } else {
      open.push(tag.name);
    }
    i = tag.end;
  }
  runs.push(html.slice(runStart));
  return runs;
}
