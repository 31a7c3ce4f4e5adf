// Markdown of editor HTML, block by block; the inline content of each block comes from
// markdownInline.
import { ELEMENT_NODE, parseInert } from './inertHtml';
import { ENTITY_AHEAD, inline, serialise, text, type Piece } from './markdownInline';

/** Escapes the start of a line that a reader would take as the start of a block. */
function escapeLineStart(line: string, first: boolean): string {
  if (/^#{1,6}(?:[ \t]|$)/.test(line) || /^>/.test(line) || /^~{3,}/.test(line)) return '\\' + line;
  if (/^([-*_])(?:[ \t]*\1){2,}[ \t]*$/.test(line)) return '\\' + line;
  if (/^[-+*](?:[ \t]|$)/.test(line)) return '\\' + line;
  if (!first && /^(?:=+|-+)[ \t]*$/.test(line)) return '\\' + line;
  const ordered = /^(\d{1,9})([.)])(?=[ \t]|$)/.exec(line);
  if (ordered) return ordered[1] + '\\' + line.slice(ordered[1].length);
  if (first && LINK_DEFINITION.test(line)) return '\\' + line;
  return line;
}

// A line a reader could take as a link reference definition: a label, a colon, then nothing
// (the address may follow on the next line), an address alone, or an address and a title.
const LINK_DEFINITION = /^\[(?:[^[\]\\]|\\.)+\]:[ \t]*(?:$|(?:<(?:[^<>\\]|\\.)*>|[^\s<]\S*)[ \t]*(?:$|["'(]))/;

/**
 * The lines of a block's inline Markdown, each safe to stand where a block could start.
 * Leading white space is dropped (a reader drops it or reads indented code); a blank line
 * inside becomes a hard break, which keeps the block whole.
 */
function blockLines(markdown: string): string[] {
  const lines = markdown.split('\n').map((line) => line.replace(/^[ \t]+/, ''));
  while (lines.length > 1 && lines[0].trim() === '') lines.shift();
  while (lines.length > 1 && lines[lines.length - 1].trim() === '') lines.pop();
  if (lines.length === 1 && lines[0].trim() === '') return [''];
  return lines.map((line, i) => (line.trim() === '' ? '\\' : escapeLineStart(line, i === 0)));
}

function blockText(element: Element): string[] {
  return blockLines(serialise(inline(element), true));
}

function headingText(element: Element): string {
  const t = serialise(inline(element), false).replace(/[ \t]*\n[ \t]*/g, ' ');
  // A heading's closing run of number signs is not its text.
  return t.replace(/(^|[ \t])(#+[ \t]*)$/, '$1\\$2');
}

function codeFence(element: Element): string {
  const content = element.textContent ?? '';
  const lang = /(?:^|\s)language-(\S+)/.exec(element.querySelector('code')?.getAttribute('class') ?? '')?.[1] ?? '';
  const char = lang.includes('`') ? '~' : '`';
  let longest = 0;
  for (const run of content.match(char === '`' ? /`+/g : /~+/g) ?? []) longest = Math.max(longest, run.length);
  const fence = char.repeat(Math.max(3, longest + 1));
  const info = lang.replace(/\\(?=[!-/:-@[-`{-~])/g, '\\\\').replace(ENTITY_AHEAD, '&#38;');
  const body = content === '' || content.endsWith('\n') ? content : content + '\n';
  return fence + info + '\n' + body + fence + '\n\n';
}

function tableCell(cell: Element): string {
  const pieces: Piece[] = [];
  for (let child = cell.firstChild; child; child = child.nextSibling) {
    if (pieces.length > 0 && child.nodeType === ELEMENT_NODE) pieces.push(text(' ', false));
    pieces.push(...inline(child));
  }
  return serialise(pieces, false).replace(/\s*\n\s*/g, ' ').trim().replace(/\|/g, '\\|');
}

function pipeTable(table: Element): string {
  const rows: string[][] = [];
  for (const row of table.querySelectorAll('tr')) {
    if (row.closest('table') !== table) continue;
    rows.push([...row.children].filter((c) => c.localName === 'td' || c.localName === 'th').map(tableCell));
  }
  const width = Math.max(0, ...rows.map((r) => r.length));
  if (width === 0 || rows.every((r) => r.every((c) => c === ''))) return '';
  const line = (cells: string[]) => '| ' + Array.from({ length: width }, (_, i) => cells[i] ?? '').join(' | ') + ' |';
  const [head, ...body] = rows;
  return [line(head), line(Array(width).fill('---')), ...body.map(line)].join('\n') + '\n\n';
}

type BlockKind = 'ul' | 'ol' | 'other';

function markdownBlock(element: Element, previous: { kind: BlockKind; alternate: boolean }): string {
  switch (element.localName) {
    case 'h1':
      return `# ${headingText(element)}\n\n`;
    case 'h2':
      return `## ${headingText(element)}\n\n`;
    case 'h3':
      return `### ${headingText(element)}\n\n`;
    case 'blockquote':
      return blockText(element).map((line) => `> ${line}`).join('\n') + '\n\n';
    case 'pre':
      return codeFence(element);
    case 'ul':
    case 'ol': {
      // A list right after another of its kind would be read as part of it; the other marker keeps them apart.
      const alternate = previous.kind === element.localName && !previous.alternate;
      const kind = element.localName;
      const startAttr = element.getAttribute('start');
      const start = kind === 'ol' && startAttr !== null && /^\s*\d{1,9}\s*$/.test(startAttr) ? Number(startAttr) : 1;
      const items = [...element.children].map((item, i) => {
        const marker = kind === 'ul' ? (alternate ? '* ' : '- ') : `${start + i}${alternate ? ')' : '.'} `;
        return marker + blockText(item).join('\n');
      });
      previous.kind = kind;
      previous.alternate = alternate;
      return items.join('\n') + '\n\n';
    }
    case 'table':
      return pipeTable(element);
    default: {
      const lines = blockText(element);
      return lines.join('').trim() ? lines.join('\n') + '\n\n' : '';
    }
  }
}

/** Markdown of editor HTML that a CommonMark reader takes back as the same blocks and text. */
export function htmlToMarkdown(html: string): string {
  const body = parseInert(html);
  const previous: { kind: BlockKind; alternate: boolean } = { kind: 'other', alternate: false };
  let out = '';
  for (const element of body.children) {
    const piece = markdownBlock(element, previous);
    if (piece === '') continue;
    if (element.localName !== 'ul' && element.localName !== 'ol') previous.kind = 'other';
    // Blank lines inside a code block are its content.
    out += element.localName === 'pre' ? piece : piece.replace(/\n{3,}/g, '\n\n');
  }
  return out.trim() + '\n';
}
