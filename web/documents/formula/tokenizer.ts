import { isCellKey } from '../sheet/cellKeys';
import { isFunctionName } from './functions';

export type TokenKind = 'num' | 'str' | 'func' | 'ref' | 'lp' | 'rp' | 'comma' | 'colon' | 'op';

export interface Token {
  readonly kind: TokenKind;
  readonly text: string;
}

const PUNCTUATION: Record<string, TokenKind> = { '(': 'lp', ')': 'rp', ',': 'comma', ':': 'colon' };
const OPERATORS = '+-*/^<>=';

const isDigit = (ch: string) => ch >= '0' && ch <= '9';
const isLetter = (ch: string) => (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');

/** Splits a formula (without its leading "=") into tokens; unknown characters are skipped. */
export function tokenizeFormula(formula: string): Token[] {
  const tokens: Token[] = [];
  let i = 0;
  while (i < formula.length) {
    const ch = formula[i];
    if (ch === '"') {
      // No escapes: the literal runs to the next quote, or to the end when there is none.
      const end = formula.indexOf('"', i + 1);
      const stop = end < 0 ? formula.length : end;
      tokens.push({ kind: 'str', text: formula.slice(i + 1, stop) });
      i = stop + 1;
    } else if (isDigit(ch) || ch === '.') {
      let j = i + 1;
      while (j < formula.length && (isDigit(formula[j]) || formula[j] === '.')) j++;
      tokens.push({ kind: 'num', text: formula.slice(i, j) });
      i = j;
    } else if (isLetter(ch)) {
      let j = i + 1;
      while (j < formula.length && (isLetter(formula[j]) || isDigit(formula[j]))) j++;
      const word = formula.slice(i, j);
      const upper = word.toUpperCase();
      if (formula[j] === '(' && isFunctionName(upper)) tokens.push({ kind: 'func', text: upper });
      else if (isCellKey(word)) tokens.push({ kind: 'ref', text: upper });
      else tokens.push({ kind: 'str', text: word });
      i = j;
    } else if (Object.prototype.hasOwnProperty.call(PUNCTUATION, ch)) {
      tokens.push({ kind: PUNCTUATION[ch], text: ch });
      i++;
    } else if (OPERATORS.includes(ch)) {
      if ((ch === '<' || ch === '>') && formula[i + 1] === '=') {
        tokens.push({ kind: 'op', text: ch + '=' });
        i += 2;
      } else {
        tokens.push({ kind: 'op', text: ch });
        i++;
      }
    } else {
      i++;
    }
  }
  return tokens;
}
