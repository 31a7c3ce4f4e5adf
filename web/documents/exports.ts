// Exports to files for other programs and conversions between the apps. Every
// producer is synchronous and leaves its source untouched; HTML is only ever
// parsed into an inert document, never into the live page.
import { writeTextFile, pickSaveTarget } from '../host/native';
import { parseCanonicalKey, parseKeyWithinLimits } from './sheet/cellKeys';
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from './sheet/sheetLimits';
import { newDocumentId } from './ids';
import type { DeckBody, LettraDocument, RavelleDocument, Slide, SlideElement } from './types';
import { slideThemes, type SlideThemeKey } from './presets';
import { FormulaEngine } from './formula';

/** Asks where to write `name`.`ext`, then writes `text` there; false when the dialog was cancelled. */
export async function exportToFile(name: string, ext: string, label: string, text: string): Promise<boolean> {
  const path = await pickSaveTarget(name, ext, label);
  if (path === null) return false;
  await writeTextFile(path, text);
  return true;
}

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

function parseInert(html: string): HTMLElement {
  // A document made by DOMParser runs no script and loads nothing.
  const parsed = new DOMParser().parseFromString(typeof html === 'string' ? html : '', 'text/html');
  return parsed.body;
}

const finish = (text: string) => text.replace(/\n{3,}/g, '\n\n').trim() + '\n';

const ELEMENT_NODE = 1;
const TEXT_NODE = 3;

// ---- Markdown ----------------------------------------------------------------
//
// Inline content is built as pieces: `text` is the document's own text, escaped only
// once its neighbours in the output are known, so that a CommonMark reader takes it
// as text and not as markup; `syntax` is Markdown written as it stands.

interface EmphasisPair {
  dropped: boolean;
}

type Piece =
  | { kind: 'text'; value: string; inLink: boolean }
  | { kind: 'break'; value: '\n'; inLink: boolean }
  | { kind: 'code'; value: string }
  | { kind: 'syntax'; value: string; pair?: EmphasisPair; opens?: boolean };

/** Where inline content stands: inside a link's text, inside bold, inside italics. */
interface InlineContext {
  link: boolean;
  strong: boolean;
  em: boolean;
}

const text = (value: string, inLink: boolean): Piece => ({ kind: 'text', value, inLink });
const syntax = (value: string): Piece => ({ kind: 'syntax', value });

const ASCII_PUNCTUATION = /[!-/:-@[-`{-~]/;
const WHITESPACE = /\s/u;
// Readers differ on whether symbols count as punctuation; both views are checked.
const PUNCTUATION_WIDE = /[!-/:-@[-`{-~]|[\p{P}\p{S}]/u;
const PUNCTUATION_NARROW = /[!-/:-@[-`{-~]|\p{P}/u;

/** Left- and right-flanking of a delimiter run between `before` and `after` ("" at a line's ends). */
function flanking(before: string, after: string, punctuation: RegExp): { left: boolean; right: boolean } {
  const wsBefore = before === '' || WHITESPACE.test(before);
  const wsAfter = after === '' || WHITESPACE.test(after);
  const pBefore = !wsBefore && punctuation.test(before);
  const pAfter = !wsAfter && punctuation.test(after);
  return {
    left: !wsAfter && (!pAfter || wsBefore || pBefore),
    right: !wsBefore && (!pBefore || wsAfter || pAfter),
  };
}

/** Whether a run of `ch` between `before` and `after` could open or close emphasis, in either reading. */
function couldEmphasise(ch: string, before: string, after: string): { open: boolean; close: boolean } {
  let open = false;
  let close = false;
  for (const punctuation of [PUNCTUATION_WIDE, PUNCTUATION_NARROW]) {
    const f = flanking(before, after, punctuation);
    if (ch === '*') {
      open ||= f.left;
      close ||= f.right;
    } else {
      open ||= f.left && (!f.right || punctuation.test(before));
      close ||= f.right && (!f.left || punctuation.test(after));
    }
  }
  return { open, close };
}

function lastChar(s: string): string {
  if (s.length > 1 && /[\udc00-\udfff]/.test(s[s.length - 1])) return s.slice(-2);
  return s.slice(-1);
}
const firstChar = (s: string) => (s === '' ? '' : String.fromCodePoint(s.codePointAt(0)!));

const ENTITY = /^&(?:#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{0,31});/;
const ENTITY_AHEAD = /&(?=#[0-9]{1,7};|#[xX][0-9a-fA-F]{1,6};|[A-Za-z][A-Za-z0-9]{0,31};)/g;

/**
 * The document's text `value` as Markdown that reads back as that text, where `before` and
 * `after` are the output's characters around it and `afterSyntax` tells whether what follows
 * is markup.
 */
function escapeText(value: string, inLink: boolean, before: string, after: string, afterSyntax: boolean): string {
  let out = '';
  const chars = Array.from(value);
  for (let i = 0; i < chars.length; i++) {
    const ch = chars[i];
    const prev = i > 0 ? chars[i - 1] : before;
    const next = i + 1 < chars.length ? chars[i + 1] : after;
    const nextIsSyntax = i + 1 >= chars.length && afterSyntax;
    switch (ch) {
      case '\\':
        if (next === '\n' || (next !== '' && ASCII_PUNCTUATION.test(next))) out += '\\';
        break;
      case '`':
        out += '\\';
        break;
      case '*':
      case '_': {
        // The whole run is judged at once: a run touching markup is always escaped.
        let end = i;
        while (end + 1 < chars.length && chars[end + 1] === ch) end++;
        const runAfter = end + 1 < chars.length ? chars[end + 1] : after;
        const touchesMarkup = (i === 0 && before === ch) || (end + 1 >= chars.length && after === ch);
        const { open, close } = couldEmphasise(ch, prev, runAfter);
        const escape = touchesMarkup || open || close;
        for (let k = i; k <= end; k++) out += escape ? '\\' + ch : ch;
        i = end;
        continue;
      }
      case '[':
        if (inLink) out += '\\';
        break;
      case ']':
        if (inLink || next === '(') out += '\\';
        break;
      case '!':
        if (next === '[' && nextIsSyntax) out += '\\';
        break;
      case '<':
        if (/^[A-Za-z/!?]$/.test(next)) out += '\\';
        break;
      case '&':
        if (ENTITY.test(chars.slice(i, i + 40).join(''))) out += '\\';
        break;
    }
    out += ch;
  }
  return out;
}

/** A link or image destination that reads back as `url`. */
function destination(url: string): string {
  // eslint-disable-next-line no-control-regex -- a control character needs the angle brackets
  if (/[\s<>\u0000-\u001f\u007f]/.test(url)) {
    return '<' + url.replace(/[\\<>`]/g, '\\$&').replace(ENTITY_AHEAD, '&#38;').replace(/[\r\n]/g, encodeURIComponent) + '>';
  }
  let out = '';
  for (let i = 0; i < url.length; i++) {
    const ch = url[i];
    if (ch === '(' || ch === ')' || ch === '`') out += '\\';
    // A closing parenthesis follows the destination, so a backslash at its end is escaped too.
    else if (ch === '\\' && (i + 1 === url.length || ASCII_PUNCTUATION.test(url[i + 1]))) out += '\\';
    else if (ch === '&' && ENTITY.test(url.slice(i, i + 40))) {
      // A backslash does not keep cmark from decoding a reference in a destination; a reference does.
      out += '&#38;';
      continue;
    }
    out += ch;
  }
  return out;
}

/** A code span holding `content` literally: a fence longer than any backtick run inside. */
function codeSpan(content: string): string {
  const t = content.replace(/\r\n?|\n/g, ' ');
  if (t === '') return '';
  let longest = 0;
  for (const run of t.match(/`+/g) ?? []) longest = Math.max(longest, run.length);
  const fence = '`'.repeat(longest + 1);
  // A reader strips one space at each end when both are there, and a backtick at an end would join the fence.
  const pad = /^`|`$/.test(t) || (/^ .*[^ ].* $/s.test(t) && t.trim() !== '') ? ' ' : '';
  return fence + pad + t + pad + fence;
}

function emphasis(marker: string, content: Piece[]): Piece[] {
  // A reader takes a delimiter next to white space as text, so the white space goes outside.
  const lead: Piece[] = [];
  const trail: Piece[] = [];
  while (content.length > 0) {
    const first = content[0];
    if (first.kind === 'break') {
      lead.push(content.shift()!);
      continue;
    }
    if (first.kind !== 'text') break;
    const m = /^\s+/.exec(first.value);
    if (!m) break;
    lead.push(text(m[0], first.inLink));
    if (m[0].length === first.value.length) content.shift();
    else content[0] = text(first.value.slice(m[0].length), first.inLink);
  }
  while (content.length > 0) {
    const last = content[content.length - 1];
    if (last.kind === 'break') {
      trail.unshift(content.pop()!);
      continue;
    }
    if (last.kind !== 'text') break;
    const m = /\s+$/.exec(last.value);
    if (!m) break;
    trail.unshift(text(m[0], last.inLink));
    if (m[0].length === last.value.length) content.pop();
    else content[content.length - 1] = text(last.value.slice(0, -m[0].length), last.inLink);
  }
  if (content.length === 0) return [...lead, ...trail];
  const pair: EmphasisPair = { dropped: false };
  return [
    ...lead,
    { kind: 'syntax', value: marker, pair, opens: true },
    ...content,
    { kind: 'syntax', value: marker, pair, opens: false },
    ...trail,
  ];
}

const TOP: InlineContext = { link: false, strong: false, em: false };

function inline(node: Node, ctx: InlineContext = TOP): Piece[] {
  if (node.nodeType === TEXT_NODE) return [text(node.nodeValue ?? '', ctx.link)];
  if (node.nodeType !== ELEMENT_NODE) return [];
  const element = node as Element;
  const children = (inner: InlineContext): Piece[] => {
    // An element without element children holds only text (and perhaps comments).
    if (element.firstElementChild === null) return [text(element.textContent ?? '', inner.link)];
    const out: Piece[] = [];
    for (let child = node.firstChild; child; child = child.nextSibling) out.push(...inline(child, inner));
    return out;
  };
  switch (element.localName) {
    case 'strong':
    case 'b':
      // Bold inside bold is just bold; a second pair of delimiters would only confuse a reader.
      return ctx.strong ? children(ctx) : emphasis('**', children({ ...ctx, strong: true }));
    case 'em':
    case 'i':
      return ctx.em ? children(ctx) : emphasis('*', children({ ...ctx, em: true }));
    case 'code':
      return [{ kind: 'code', value: element.textContent ?? '' }];
    case 'a':
      return [syntax('['), ...children({ ...ctx, link: true }), syntax('](' + destination(element.getAttribute('href') ?? '') + ')')];
    case 'img':
      return [
        syntax('!['),
        text(element.getAttribute('alt') ?? '', true),
        syntax('](' + destination(element.getAttribute('src') ?? '') + ')'),
      ];
    case 'br':
      return [{ kind: 'break', value: '\n', inLink: ctx.link }];
    default:
      return children(ctx);
  }
}

/** The first character of the output after `pieces[i]` (a code span starts with a backtick). */
function charAfter(pieces: readonly Piece[], i: number): string {
  for (let k = i + 1; k < pieces.length; k++) {
    const p = pieces[k];
    if (p.value !== '') return p.kind === 'code' ? '`' : firstChar(p.value);
  }
  return '';
}

function charBefore(pieces: readonly Piece[], i: number): string {
  for (let k = i - 1; k >= 0; k--) {
    const p = pieces[k];
    if (p.value !== '') return p.kind === 'code' ? '`' : lastChar(p.value);
  }
  return '';
}

interface DelimiterRun {
  length: number;
  canOpen: boolean;
  canClose: boolean;
}

/**
 * How a CommonMark reader pairs delimiter runs of asterisks: each match as "count:opener:closer",
 * count 1 for italics and 2 for bold, runs numbered in order.
 */
function readerMatches(runs: readonly DelimiterRun[]): string[] {
  const matches: string[] = [];
  const openers: Array<{ run: number; left: number }> = [];
  runs.forEach((run, index) => {
    let left = run.length;
    if (run.canClose) {
      for (let k = openers.length - 1; k >= 0 && left > 0; k--) {
        const opener = openers[k];
        const openRun = runs[opener.run];
        const both = run.canOpen || openRun.canClose;
        if (both && (openRun.length + run.length) % 3 === 0 && (openRun.length % 3 !== 0 || run.length % 3 !== 0)) continue;
        const use = left >= 2 && opener.left >= 2 ? 2 : 1;
        matches.push(`${use}:${opener.run}:${index}`);
        opener.left -= use;
        left -= use;
        openers.length = opener.left > 0 ? k + 1 : k;
        // The same closer may go on to match further out.
        k = openers.length;
      }
    }
    if (left > 0 && run.canOpen) openers.push({ run: index, left });
  });
  return matches.sort();
}

/**
 * Drops one mark whose delimiters a reader would not pair as written (a run that cannot open
 * or close where it stands, such as "a**(b)**", or runs the rule of three pairs otherwise); its
 * text stays. True when one was dropped.
 */
function dropUnreadableEmphasis(pieces: readonly Piece[]): boolean {
  const live = (p: Piece): p is Extract<Piece, { kind: 'syntax' }> & { pair: EmphasisPair } =>
    p.kind === 'syntax' && p.pair !== undefined && !p.pair.dropped;
  const runOf = new Map<Piece, number>();
  const spans: Array<{ first: number; last: number; length: number }> = [];
  for (let i = 0; i < pieces.length; i++) {
    if (!live(pieces[i])) continue;
    const previous = spans[spans.length - 1];
    if (previous && previous.last === i - 1) {
      previous.last = i;
      previous.length += pieces[i].value.length;
    } else spans.push({ first: i, last: i, length: pieces[i].value.length });
    runOf.set(pieces[i], spans.length - 1);
  }
  if (spans.length === 0) return false;
  const intended: string[] = [];
  const pairs = new Map<EmphasisPair, { open?: number; close?: number; use: number }>();
  for (const p of pieces) {
    if (!live(p)) continue;
    const entry = pairs.get(p.pair) ?? { use: p.value.length };
    if (p.opens) entry.open = runOf.get(p);
    else entry.close = runOf.get(p);
    pairs.set(p.pair, entry);
  }
  for (const { open, close, use } of pairs.values()) intended.push(`${use}:${open}:${close}`);
  intended.sort();
  for (const punctuation of [PUNCTUATION_WIDE, PUNCTUATION_NARROW]) {
    const runs = spans.map(({ first, last, length }) => {
      const f = flanking(charBefore(pieces, first), charAfter(pieces, last), punctuation);
      return { length, canOpen: f.left, canClose: f.right };
    });
    const read = readerMatches(runs);
    if (read.join() === intended.join()) continue;
    for (const [pair, { open, close, use }] of pairs) {
      const key = `${use}:${open}:${close}`;
      const at = read.indexOf(key);
      if (at >= 0) {
        read.splice(at, 1);
        continue;
      }
      pair.dropped = true;
      return true;
    }
    // Every mark was read, and some delimiters more: the first mark goes.
    pairs.keys().next().value!.dropped = true;
    return true;
  }
  return false;
}

/**
 * Inline pieces as Markdown, each text escaped for where it stands. With `hardBreaks` a line
 * break is a backslash at the end of its line (a plain line end reads as a space); breaks at the
 * end, which a reader cannot hold, are dropped. Without, a break is a line feed, for the caller
 * to fold.
 */
function serialise(source: readonly Piece[], hardBreaks: boolean): string {
  let pieces = source.filter((p) => p.value !== '');
  if (hardBreaks) {
    let end = pieces.length;
    let trailing = false;
    for (; end > 0; end--) {
      const p = pieces[end - 1];
      if (p.kind === 'break') trailing = true;
      else if (p.kind !== 'text' || p.value.trim() !== '') break;
    }
    if (trailing) pieces = pieces.slice(0, end);
    pieces = pieces.map((p) => (p.kind === 'break' ? syntax('\\\n') : p));
  } else pieces = pieces.map((p) => (p.kind === 'break' ? text('\n', p.inLink) : p));
  // A mark that ends where the same mark starts again is one mark: "**a****b**" is not read as two.
  for (let i = 0; i + 1 < pieces.length; i++) {
    const end = pieces[i];
    const start = pieces[i + 1];
    if (end.kind !== 'syntax' || start.kind !== 'syntax' || !end.pair || !start.pair || end.opens || !start.opens) continue;
    if (end.value !== start.value) continue;
    const startPair = start.pair;
    for (const p of pieces) if (p.kind === 'syntax' && p.pair === startPair) p.pair = end.pair;
    pieces.splice(i, 2);
    i--;
  }
  while (dropUnreadableEmphasis(pieces)) pieces = pieces.filter((p) => !(p.kind === 'syntax' && p.pair?.dropped));
  pieces = pieces.filter((p) => !(p.kind === 'syntax' && p.pair?.dropped));
  // Neighbouring texts are escaped as one, so a run split between two text nodes is judged whole;
  // code spans side by side would share a backtick run, so they become one.
  const merged: Piece[] = [];
  for (const p of pieces) {
    const last = merged[merged.length - 1];
    if (p.kind === 'text' && last?.kind === 'text' && last.inLink === p.inLink) merged[merged.length - 1] = text(last.value + p.value, p.inLink);
    else if (p.kind === 'code' && last?.kind === 'code') merged[merged.length - 1] = { kind: 'code', value: last.value + p.value };
    else merged.push(p);
  }
  for (let i = 0; i < merged.length; i++) {
    const p = merged[i];
    if (p.kind === 'code') merged[i] = syntax(codeSpan(p.value));
  }
  let out = '';
  merged.forEach((p, i) => {
    if (p.kind !== 'text') {
      out += p.value;
      return;
    }
    const next = merged[i + 1];
    out += escapeText(p.value, p.inLink, lastChar(out), charAfter(merged, i), next !== undefined && next.kind !== 'text');
  });
  return out;
}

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

// A tag is read as an HTML parser reads it: a ">" inside a quoted attribute value or a comment
// does not end it, and a "<" before anything but a letter, "/", "!" or "?" is text.
const MARKUP = /<!--[\s\S]*?(?:-->|$)|<[A-Za-z/!?](?:=\s*"[^"]*"|=\s*'[^']*'|[^>])*>?/g;
const LINE_ENDING_TAG = /^(?:<\/(?:p|h[1-6]|li|blockquote|div|tr)>|<br(?:\s*\/)?>)$/i;

/** Plain text of editor HTML: a line per block, list item and table row; tags dropped, references decoded. */
export function htmlToText(html: string): string {
  const source = typeof html === 'string' ? html : '';
  const stripped = source.replace(MARKUP, (tag) => (LINE_ENDING_TAG.test(tag) ? '\n' : ''));
  return finish(parseInert(stripped).textContent ?? '');
}

// ---- Sheets ----------------------------------------------------------------

/** Gives the display text of a cell's raw text, formulas evaluated against one unchanging sheet. */
export interface SheetEvaluator {
  evaluateCell(raw: string): string;
}

/** Makes one evaluator for a whole sheet's cells, so shared references are worked out once. */
export type SheetEvaluatorFactory = (cells: Readonly<Record<string, string>>) => SheetEvaluator;

/** The formula engine over one unchanging sheet: one engine per sheet, so it is evaluated once. */
export const sheetEvaluator: SheetEvaluatorFactory = (cells) => FormulaEngine.forCells(cells);

// A body claiming more than a sheet can have is cut to the sheet's bounds, so a hostile
// size cannot make the loops run for ever.
function gridExtent(value: unknown, max: number): number {
  const n = typeof value === 'number' ? Math.floor(value) : NaN;
  return n > 0 ? Math.min(n, max) : 0;
}

function cellsOf(body: unknown): Record<string, string> {
  const cells = body && typeof body === 'object' ? (body as { cells?: unknown }).cells : undefined;
  return cells && typeof cells === 'object' && !Array.isArray(cells) ? (cells as Record<string, string>) : {};
}

interface PlacedCell {
  row: number;
  /** Zero-based. */
  col: number;
  raw: string;
}

/**
 * The cell at a key as the grid names it (capital letters, then a row number without a leading
 * zero), when it lies inside `rows` x `cols`; null otherwise.
 */
function placeKey(key: string, rows: number, cols: number): { row: number; col: number } | null {
  const at = parseCanonicalKey(key);
  return at && at.row >= 1 && at.row <= rows && at.col < cols ? at : null;
}

function placedCells(cells: Record<string, string>, rows: number, cols: number): PlacedCell[] {
  const placed: PlacedCell[] = [];
  for (const key of Object.keys(cells)) {
    const at = placeKey(key, rows, cols);
    if (!at) continue;
    const raw = cells[key];
    placed.push({ row: at.row, col: at.col, raw: typeof raw === 'string' ? raw : '' });
  }
  return placed;
}

function displayOf(raw: string, evaluator: SheetEvaluator): string {
  return raw.charCodeAt(0) === 61 /* "=" */ ? evaluator.evaluateCell(raw) : raw;
}

/** The grid's rows as lists of display texts, from row 1 to the last row that holds a cell; absent rows are empty. */
function gridRows(cells: readonly PlacedCell[], cols: number, evaluator: SheetEvaluator): Array<string[] | undefined> {
  const rows: Array<string[] | undefined> = [];
  for (const cell of cells) {
    if (rows.length < cell.row) rows.length = cell.row;
    let line = rows[cell.row - 1];
    if (!line) line = rows[cell.row - 1] = new Array<string>(cols).fill('');
    line[cell.col] = displayOf(cell.raw, evaluator);
  }
  return rows;
}

function csvField(value: string): string {
  return /["\n\r,]/.test(value) ? `"${value.replace(/"/g, '""')}"` : value;
}

/**
 * CSV of the whole grid: `cols` fields per row, formulas by their value, trailing
 * empty rows dropped, CR LF line ends.
 */
export function sheetToCsv(body: unknown, engine: SheetEvaluatorFactory = sheetEvaluator): string {
  const b = (body ?? {}) as { rows?: unknown; cols?: unknown };
  const rows = gridExtent(b.rows, MAX_SHEET_ROWS);
  const cols = gridExtent(b.cols, MAX_SHEET_COLS);
  const cells = cellsOf(body);
  const placed = placedCells(cells, rows, cols);
  const lines = gridRows(placed, cols, engine(cells));
  // Rows after the last one holding a cell are all empty and dropped anyway.
  let last = lines.length;
  while (last > 0 && !lines[last - 1]?.some((v) => v !== '')) last--;
  if (last === 0) return '\r\n';
  const empty = ','.repeat(Math.max(0, cols - 1));
  const out: string[] = [];
  for (let r = 0; r < last; r++) {
    const line = lines[r];
    out.push(line ? line.map(csvField).join(',') : empty);
  }
  return out.join('\r\n') + '\r\n';
}

const CELL_SEPARATOR = '  \u00b7  ';

/** Document HTML of a sheet: the title as a heading, then one paragraph per row of the used range. */
export function sheetToHtml(body: unknown, title: string, engine: SheetEvaluatorFactory = sheetEvaluator): string {
  const cells = cellsOf(body);
  const heading = `<h1>${escapeHtml(String(title))}</h1>`;
  // The used range is that of the keys, whatever the body's row and column counts say.
  let maxRow = 0;
  let maxCol = 0;
  for (const key of Object.keys(cells)) {
    const raw = cells[key];
    if (typeof raw !== 'string' || raw === '') continue;
    // A key of capital letters then digits counts, a leading zero or row 0 included.
    const at = parseKeyWithinLimits(key);
    if (!at) continue;
    maxRow = Math.max(maxRow, at.row);
    maxCol = Math.max(maxCol, at.col + 1);
  }
  if (maxRow === 0 || maxCol === 0) return heading + '<p></p>';
  const lines = gridRows(placedCells(cells, maxRow, maxCol), maxCol, engine(cells));
  const empty = CELL_SEPARATOR.repeat(maxCol - 1);
  let out = heading;
  for (let r = 0; r < maxRow; r++) {
    const line = lines[r];
    const text = line ? line.map(escapeHtml).join(CELL_SEPARATOR) : empty;
    out += r === 0 ? `<p><strong>${text}</strong></p>` : `<p>${text}</p>`;
  }
  return out;
}

// ---- Decks -----------------------------------------------------------------

function slidesOf(deck: unknown): unknown[] {
  const slides = deck && typeof deck === 'object' ? (deck as { slides?: unknown }).slides : undefined;
  return Array.isArray(slides) ? slides : [];
}

/** The non-empty texts of a slide's elements, in element order. */
function slideTexts(slide: unknown): string[] {
  const elements = slide && typeof slide === 'object' ? (slide as { elements?: unknown }).elements : undefined;
  if (!Array.isArray(elements)) return [];
  const texts: string[] = [];
  for (const element of elements) {
    const text = element && typeof element === 'object' ? (element as { text?: unknown }).text : undefined;
    if (typeof text === 'string' && text !== '') texts.push(text);
  }
  return texts;
}

/** "# Slide n" and the slide's texts, one slide after another with a blank line between. */
export function slidesToOutline(deck: unknown): string {
  const pieces = slidesOf(deck).map((slide, i) => `# Slide ${i + 1}\n` + slideTexts(slide).join('\n'));
  return pieces.join('\n\n') + '\n';
}

/** Each slide as a level-2 heading (its first text) and paragraphs for the rest. */
export function slidesToHtml(deck: unknown): string {
  let out = '';
  slidesOf(deck).forEach((slide, i) => {
    const [heading = `Slide ${i + 1}`, ...rest] = slideTexts(slide);
    out += `<h2>${escapeHtml(heading)}</h2>`;
    for (const text of rest) out += `<p>${escapeHtml(text).replace(/\n/g, '<br>')}</p>`;
  });
  return out;
}

/** A deck from document HTML: each level-1 or level-2 heading opens a slide, other blocks become its text. */
export function htmlToSlides(html: string, themeKey: string = 'clean'): DeckBody {
  const theme = Object.prototype.hasOwnProperty.call(slideThemes, themeKey)
    ? slideThemes[themeKey as SlideThemeKey]
    : slideThemes.clean;
  const body = parseInert(html);
  let counter = 0;
  const newId = () => 'x' + (counter++).toString(36);
  const slides: Slide[] = [];
  let current: Slide | null = null;
  let position = 32;
  const text = (id: string, y: number, value: string, size: number, weight: number): SlideElement => ({
    id,
    type: 'text',
    x: 8,
    y,
    w: 84,
    text: value,
    size,
    weight,
    color: theme.ink,
    align: 'left',
  });
  const startSlide = (title: string) => {
    const id = 's' + newId();
    current = { id, bg: theme.bg, elements: [text(newId(), 12, title, 44, 700)] };
    position = 32;
    slides.push(current);
  };
  for (const element of body.children) {
    const content = (element.textContent ?? '').trim();
    if (!content) continue;
    if (element.localName === 'h1' || element.localName === 'h2') {
      startSlide(content);
      continue;
    }
    if (!current) startSlide('Slide 1');
    current!.elements.push(text(newId(), position, content, 24, 400));
    position = Math.min(position + 16, 84);
  }
  if (slides.length === 0) startSlide('Untitled');
  return { theme: themeKey, font: theme.font, slides };
}

// ---- New documents ---------------------------------------------------------

/** A new, unsaved Lettra document holding `html`. */
export function newLettraDocument(title: string, html: string): LettraDocument {
  // No `meta`: the editor starts an empty side-panel record for a document without one.
  return {
    id: newDocumentId(),
    kind: 'lettra',
    preset: 'document',
    title,
    updated: Date.now(),
    path: null,
    cloud: false,
    body: html,
  } as LettraDocument;
}

/** A new, unsaved Ravelle document holding `deck`. */
export function newRavelleDocument(title: string, deck: DeckBody): RavelleDocument {
  return {
    id: newDocumentId(),
    kind: 'ravelle',
    preset: 'presentation',
    title,
    updated: Date.now(),
    path: null,
    cloud: false,
    body: deck,
  };
}
