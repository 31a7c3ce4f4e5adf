// A tag of an HTML body read exactly as the HTML tokenizer reads it, for the scans that
// look at a body without parsing it. A quote opens a value only right after "="; a quote or a
// "<" anywhere else in a tag is part of a name or a value.

/** Tab, line feed, form feed, carriage return (a line end once the input is read) and space. */
export function isHtmlSpace(c: number): boolean {
  return c === 32 || c === 10 || c === 9 || c === 12 || c === 13;
}

export const isAsciiLetter = (c: number) => (c >= 65 && c <= 90) || (c >= 97 && c <= 122);

export interface Tag {
  /** As the tokenizer names it: ASCII capitals lowered. */
  readonly name: string;
  /** Just past its '>'. */
  readonly end: number;
  readonly selfClosing: boolean;
}

const enum State {
  BeforeName,
  Name,
  AfterName,
  BeforeValue,
  Unquoted,
  AfterQuoted,
  SelfClosing,
}

/**
 * The tag whose name starts at `at` (just after "<" or "</", at a letter); null when the body
 * ends inside it, where the tokenizer drops it.
 */
export function readTag(html: string, at: number): Tag | null {
  const n = html.length;
  let i = at;
  let plain = true;
  for (; i < n; i++) {
    const c = html.charCodeAt(i);
    if (isHtmlSpace(c) || c === 47 || c === 62) break;
    if ((c >= 65 && c <= 90) || c === 0) plain = false;
  }
  if (i >= n) return null;
  const name = plain ? html.slice(at, i) : html.slice(at, i).replace(/[A-Z]+/g, (s) => s.toLowerCase()).replace(/\0/g, '\ufffd');
  let state = State.BeforeName;
  while (i < n) {
    const c = html.charCodeAt(i);
    switch (state) {
      case State.BeforeName:
        if (isHtmlSpace(c)) i++;
        else if (c === 47 || c === 62) state = State.AfterName;
        else {
          // "=" here starts a name of its own.
          state = State.Name;
          i++;
        }
        break;
      case State.Name:
        if (isHtmlSpace(c) || c === 47 || c === 62) state = State.AfterName;
        else {
          if (c === 61) state = State.BeforeValue;
          i++;
        }
        break;
      case State.AfterName:
        if (isHtmlSpace(c)) i++;
        else if (c === 47) {
          state = State.SelfClosing;
          i++;
        } else if (c === 61) {
          state = State.BeforeValue;
          i++;
        } else if (c === 62) return { name, end: i + 1, selfClosing: false };
        else state = State.Name;
        break;
      case State.BeforeValue:
        if (isHtmlSpace(c)) i++;
        else if (c === 34 || c === 39) {
          const close = html.indexOf(c === 34 ? '"' : "'", i + 1);
          if (close < 0) return null;
          i = close + 1;
          state = State.AfterQuoted;
        } else if (c === 62) return { name, end: i + 1, selfClosing: false };
        else state = State.Unquoted;
        break;
      case State.Unquoted:
        if (isHtmlSpace(c)) state = State.BeforeName;
        else if (c === 62) return { name, end: i + 1, selfClosing: false };
        i++;
        break;
      case State.AfterQuoted:
        if (c === 62) return { name, end: i + 1, selfClosing: false };
        if (c === 47) {
          state = State.SelfClosing;
          i++;
        } else {
          // Without white space the next name starts right away.
          if (isHtmlSpace(c)) i++;
          state = State.BeforeName;
        }
        break;
      case State.SelfClosing:
        if (c === 62) return { name, end: i + 1, selfClosing: true };
        state = State.BeforeName;
        break;
    }
  }
  return null;
}
