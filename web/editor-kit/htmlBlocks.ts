// Cuts a body's HTML into runs of whole top-level blocks, so that a long body can
// be parsed and drawn a run at a time. A cut is made only where the engine's HTML
// parser is back at the top with nothing carried over (no open element, no
// formatting element left to reopen), between two blocks the editor reads as
// blocks of their own, so parsing the runs one after another gives exactly what
// parsing the whole does. Tags are read exactly as the HTML tokenizer reads them.
// Anything the scan does not fully understand (comments, raw-text elements, foreign
// content, a tag closed out of order, a block inside a paragraph, text or any element
// but a table's own in a table, which the parser moves out in front of the table) ends
// the cutting there: the rest stays one run.
import { isAsciiLetter as isLetter, isHtmlSpace, readTag } from '../documents/htmlTags';

// Blocks that may stand on either side of a cut: those the editor has a node for (it has no
// headings past level 3, whose text it reads as loose text, white space and all).
const CUT_BLOCKS = new Set(['p', 'h1', 'h2', 'h3', 'ul', 'ol', 'blockquote', 'table', 'pre']);
const VOID = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
// Elements whose content the parser does not read as markup, or reads by other rules.
const UNSCANNED = new Set([
  'script', 'style', 'textarea', 'title', 'xmp', 'iframe', 'noembed', 'noframes', 'noscript', 'plaintext',
  'template', 'svg', 'math', 'html', 'head', 'body', 'frameset', 'frame', 'select', 'option', 'optgroup', 'form',
  'button', 'image', 'isindex', 'listing', 'nobr', 'object', 'applet', 'marquee', 'caption', 'table-head',
]);
// While one of these is open only phrasing content keeps the structure as written:
// most other start tags close it implicitly, whatever is open inside it.
const PHRASING_ONLY = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'pre']);
const PHRASING = new Set([
  'a', 'abbr', 'b', 'bdi', 'bdo', 'br', 'cite', 'code', 'data', 'del', 'dfn', 'em', 'i', 'img', 'ins', 'kbd',
  'mark', 'q', 's', 'samp', 'small', 'span', 'strike', 'strong', 'sub', 'sup', 'time', 'u', 'var', 'wbr', 'label',
  'input',
]);
// A picture is phrasing to the HTML parser but a block to the editor, which then holds the
// paragraph's text after it open past the paragraph's end. One that ends a top-level
// paragraph ("<p>…<img></p>", as a picture is put in) leaves nothing open after it.
const BLOCK_IN_EDITOR = new Set(['img']);

// What may stand directly inside each part of a table without being moved out in front of it.
const TABLE_CHILDREN: Record<string, ReadonlySet<string>> = {
  table: new Set(['colgroup', 'col', 'tbody', 'thead', 'tfoot', 'tr']),
  colgroup: new Set(['col']),
  tbody: new Set(['tr']),
  thead: new Set(['tr']),
  tfoot: new Set(['tr']),
  tr: new Set(['td', 'th']),
};
const TABLE_PARTS = new Set(['caption', 'colgroup', 'col', 'tbody', 'thead', 'tfoot', 'tr', 'td', 'th']);

function isBlank(html: string, from: number, to: number): boolean {
  for (let i = from; i < to; i++) if (!isHtmlSpace(html.charCodeAt(i))) return false;
  return true;
}

/**
 * `html` as consecutive runs that join back to it exactly, each of about
 * `runChars` characters or more and ending between two top-level blocks. One run
 * when no cut can be made safely.
 */
export function splitTopLevelBlocks(html: string, runChars: number): string[] {
  const runs: string[] = [];
  const open: string[] = [];
  // How many of `open` are PHRASING_ONLY.
  let phrasingOnly = 0;
  let runStart = 0;
  // A cut before the top-level block now open, made once the block has been read whole: what
  // a table holds can be moved out in front of it.
  let pending = -1;
  let lastBlock = '';
  let i = 0;
  while (i < html.length) {
    const lt = html.indexOf('<', i);
    const inside = open.at(-1);
    const tableChildren = inside === undefined ? undefined : TABLE_CHILDREN[inside];
    // Text in a table that is not blank is put in front of the table.
    if (tableChildren && !isBlank(html, i, lt < 0 ? html.length : lt)) break;
    if (lt < 0) break;
    // Text at the top stands in a paragraph of its own making: no cut next to it.
    if (open.length === 0 && lt > i) lastBlock = '';
    const next = html.charCodeAt(lt + 1);
    if (next === 47 /* / */ && isLetter(html.charCodeAt(lt + 2))) {
      const tag = readTag(html, lt + 2);
      if (!tag || inside !== tag.name) break;
      open.pop();
      if (PHRASING_ONLY.has(tag.name)) phrasingOnly--;
      i = tag.end;
      if (open.length === 0) {
        lastBlock = CUT_BLOCKS.has(tag.name) ? tag.name : '';
        if (pending >= 0 && lastBlock) {
          runs.push(html.slice(runStart, pending));
          runStart = pending;
        }
        pending = -1;
      }
      continue;
    }
    if (!isLetter(next)) {
      // A comment, a doctype, a processing instruction or a bogus comment ("</ "), or a
      // '<' the parser keeps as text.
      if (next === 33 || next === 47 || next === 63 || tableChildren) break;
      i = lt + 1;
      if (open.length === 0) lastBlock = '';
      continue;
    }
    const tag = readTag(html, lt + 1);
    if (!tag || UNSCANNED.has(tag.name)) break;
    const endsParagraph = open.length === 1 && open[0] === 'p' && html.startsWith('</p>', tag.end);
    if (phrasingOnly > 0 && (!PHRASING.has(tag.name) || (BLOCK_IN_EDITOR.has(tag.name) && !endsParagraph))) break;
    if (tag.name === 'a' && open.includes('a')) break;
    // A table's parts stand only in their places: anywhere else the parser adds, closes or drops elements.
    if (tableChildren ? !tableChildren.has(tag.name) : TABLE_PARTS.has(tag.name)) break;
    if (['li', 'dd', 'dt'].includes(tag.name) && inside === tag.name) break;
    if (open.length === 0) {
      if (lastBlock && CUT_BLOCKS.has(tag.name) && lt - runStart >= runChars) pending = lt;
      lastBlock = '';
    }
    if (VOID.has(tag.name)) {
      // A void element at the top is a block of its own or text's; neither side cuts.
    } else if (tag.selfClosing) {
      break; // "<div/>" opens a div in HTML: leave such input whole
    } else {
      open.push(tag.name);
      if (PHRASING_ONLY.has(tag.name)) phrasingOnly++;
    }
    i = tag.end;
  }
  runs.push(html.slice(runStart));
  return runs;
}
