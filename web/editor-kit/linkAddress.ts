// Which link addresses a body may hold: relative ones and those without a
// scheme, and the schemes a document can sensibly point at. Any other scheme
// (javascript:, vbscript:, data:, file: …) is refused. The rich-text library's
// own check refuses relative paths such as docs/intro, so every editor uses
// this one instead.

const LINK_SCHEMES: ReadonlySet<string> = new Set(['http', 'https', 'ftp', 'ftps', 'mailto', 'tel', 'callto', 'sms', 'cid', 'xmpp']);

// The engine skips control characters and blanks around an address and tabs
// and line breaks inside it; all of them (and Unicode blanks) go before the
// scheme is read, so "java\tscript:" is seen for what it is.
// eslint-disable-next-line no-control-regex -- control characters are what it strips
const IGNORED = /[\u0000-\u0020\u007f-\u00a0\u1680\u180e\u2000-\u2029\u205f\u3000\ufeff]/g;
const SCHEME = /^([a-z][a-z0-9+.-]*):/i;

/** Whether a link may carry this address; no address at all is harmless. */
export function isAllowedLinkAddress(address: string | null | undefined): boolean {
  if (address === null || address === undefined) return true;
  if (typeof address !== 'string') return false;
  const scheme = SCHEME.exec(address.replace(IGNORED, ''));
  return !scheme || LINK_SCHEMES.has(scheme[1].toLowerCase());
}
