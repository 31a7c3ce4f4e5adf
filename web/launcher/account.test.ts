import { describe, expect, it } from 'vitest';
import { accountInitial, accountLabel } from './account';

describe('account chip', () => {
  it.each([
    ['name and e-mail', 'ada lovelace', 'ada@pelmora.com', 'ada lovelace', 'A'],
    ['no name: the e-mail before its first "@"', '', 'grace.h@x@y.org', 'grace.h', 'G'],
    ['name of spaces: shown as is, empty avatar', '   ', 'z@x.org', '   ', ''],
    ['nothing at all', '', '', '', '?'],
  ])('%s', (_case, name, email, label, initial) => {
    expect(accountLabel({ name, email })).toBe(label);
    expect(accountInitial({ name, email })).toBe(initial);
  });
});
