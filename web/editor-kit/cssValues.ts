// Style values that reach a document body come from files and pastes, so each
// one is checked before it is stored and again before it is written: only a
// value that cannot close its declaration, open a block or fetch anything
// passes. The value itself is kept exactly as written, so a saved body reads
// back and writes out unchanged (the engine's own style parser would rewrite
// colours to rgb() and reorder family lists).

const MAX_VALUE_LENGTH = 200;

// Functions a length or colour may legitimately use; anything else (url(),
// image-set(), expression(), element()) is refused.
const ALLOWED_FUNCTIONS = new Set(['rgb', 'rgba', 'hsl', 'hsla', 'hwb', 'lab', 'lch', 'oklab', 'oklch', 'calc', 'min', 'max', 'clamp']);

/** A value for a length, line height or colour declaration, or null when unsafe. */
export function safeCssValue(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const v = value.trim();
  if (!v || v.length > MAX_VALUE_LENGTH) return null;
  if (!/^[a-zA-Z0-9#%.,+\-*/()\s]+$/.test(v)) return null;
  for (const match of v.matchAll(/([a-zA-Z-]*)\s*\(/g)) {
    if (!ALLOWED_FUNCTIONS.has(match[1].toLowerCase())) return null;
  }
  return v;
}

/** A colour as written (hex, a colour function or a keyword), or null. */
export function safeColour(value: unknown): string | null {
  const v = safeCssValue(value);
  if (!v) return null;
  if (/^#[0-9a-fA-F]{3,8}$/.test(v)) return v;
  if (/^[a-zA-Z]+$/.test(v)) return v;
  if (/^(rgba?|hsla?|hwb|lab|lch|oklab|oklch)\([0-9a-zA-Z.,%+\-/\s]*\)$/.test(v)) return v;
  return null;
}

/**
 * The declarations of an inline `style` attribute as written, by lower-cased
 * property name (the last one wins). Semicolons inside quotes or brackets do not
 * split.
 */
export function declarations(styleText: string | null): Map<string, string> {
  const out = new Map<string, string>();
  if (!styleText) return out;
  let depth = 0;
  let quote = '';
  let start = 0;
  const take = (end: number) => {
    const decl = styleText.slice(start, end);
    const colon = decl.indexOf(':');
    if (colon > 0) out.set(decl.slice(0, colon).trim().toLowerCase(), decl.slice(colon + 1).trim());
    start = end + 1;
  };
  for (let i = 0; i < styleText.length; i += 1) {
    const c = styleText[i];
    if (quote) {
      if (c === quote) quote = '';
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '(') depth += 1;
    else if (c === ')') depth = Math.max(0, depth - 1);
    else if (c === ';' && depth === 0) take(i);
  }
  take(styleText.length);
  return out;
}

/**
 * The value of one inline declaration of an element as written, provided the
 * engine's style parser accepts it (an invalid value reads as absent).
 */
export function declaredStyle(element: HTMLElement, property: string): string | null {
  const raw = declarations(element.getAttribute('style')).get(property);
  if (!raw) return null;
  if (!element.style.getPropertyValue(property)) return null;
  return raw.replace(/\s*!important$/i, '') || null;
}

const IDENT = /^-?[A-Za-z_][A-Za-z0-9_-]*$/;
const FAMILY_NAME = /^[\p{L}\p{N} _.-]+$/u;

/**
 * A font family as it is stored (a catalogue name such as Press Start 2P) to
 * its CSS form: a single identifier stays bare, any other name is quoted, and
 * a family list that arrived from a paste is kept as it is. Null when unsafe.
 */
export function fontFamilyToCss(family: unknown): string | null {
  if (typeof family !== 'string') return null;
  const v = family.trim();
  if (!v || v.length > MAX_VALUE_LENGTH) return null;
  if (IDENT.test(v)) return v;
  if (FAMILY_NAME.test(v)) return `"${v}"`;
  return isSafeFamilyList(v) ? v : null;
}

/** The stored family of a written `font-family` value: one quoted name loses its quotes. */
export function fontFamilyFromCss(css: string | null): string | null {
  if (!css) return null;
  const v = css.trim();
  const single = /^(["'])([^"',]*)\1$/.exec(v);
  if (single) {
    const name = single[2].trim();
    return name && FAMILY_NAME.test(name) ? name : null;
  }
  if (IDENT.test(v)) return v;
  return isSafeFamilyList(v) ? v : null;
}

function isSafeFamilyList(v: string): boolean {
  if (v.length > MAX_VALUE_LENGTH || !/^[\p{L}\p{N} _.,"'-]+$/u.test(v)) return false;
  // Every entry must be one bare identifier sequence or one whole quoted name.
  return v.split(',').every((part) => {
    const p = part.trim();
    return /^(["'])[^"']+\1$/.test(p) || /^-?[A-Za-z_][A-Za-z0-9_-]*(\s+-?[A-Za-z_][A-Za-z0-9_-]*)*$/.test(p);
  });
}
