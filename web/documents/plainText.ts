// Plain text of editor HTML: a tag reader that drops the markup and breaks lines where
// blocks end, then the inert parser decodes the character references.
import { parseInert } from './inertHtml';

const finish = (text: string) => text.replace(/\n{3,}/g, '\n\n').trim() + '\n';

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
