// The inline half of the Markdown writer: a block's content as pieces, emphasis kept only
// where a CommonMark reader reads it back as such, and text escaped by its neighbours.
import { ELEMENT_NODE, TEXT_NODE } from './inertHtml';

// Inline content is built as pieces: `text` is the document's own text, escaped only
// once its neighbours in the output are known, so that a CommonMark reader takes it
// as text and not as markup; `syntax` is Markdown written as it stands.

interface EmphasisPair {
  dropped: boolean;
}

export type Piece =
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

export const text = (value: string, inLink: boolean): Piece => ({ kind: 'text', value, inLink });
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
export const ENTITY_AHEAD = /&(?=#[0-9]{1,7};|#[xX][0-9a-fA-F]{1,6};|[A-Za-z][A-Za-z0-9]{0,31};)/g;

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

export function inline(node: Node, ctx: InlineContext = TOP): Piece[] {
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
export function serialise(source: readonly Piece[], hardBreaks: boolean): string {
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

