import { describe, expect, it } from 'vitest';
import { tokenizeFormula } from './tokenizer';

const kinds = (f: string) => tokenizeFormula(f).map((t) => `${t.kind}:${t.text}`).join(' ');

describe('tokenizeFormula', () => {
  it.each([
    ['1+2', 'num:1 op:+ num:2'],
    ['1.2.3', 'num:1.2.3'],
    ['.', 'num:.'],
    ['1e5', 'num:1 ref:E5'],
    ['"a b"&"c', 'str:a b str:c'],
    ['""', 'str:'],
    ['sum(a1:b2)', 'func:SUM lp:( ref:A1 colon:: ref:B2 rp:)'],
    ['SUM (1)', 'str:SUM lp:( num:1 rp:)'],
    ['foo(1)', 'str:foo lp:( num:1 rp:)'],
    ['log10(1)', 'ref:LOG10 lp:( num:1 rp:)'],
    ['TRUE', 'str:TRUE'],
    ['a1b', 'str:a1b'],
    ['<=>=', 'op:<= op:>='],
    ['<>', 'op:< op:>'],
    ['==', 'op:= op:='],
    ['+-*/^', 'op:+ op:- op:* op:/ op:^'],
    ['1,2', 'num:1 comma:, num:2'],
    ['5%', 'num:5'],
    ['A1 B1', 'ref:A1 ref:B1'],
    ['é1 $A$1', 'num:1 str:A num:1'],
    ['ab12cd', 'str:ab12cd'],
  ])('%s', (formula, expected) => {
    expect(kinds(formula)).toBe(expected);
  });
});
