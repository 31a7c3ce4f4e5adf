import { describe, expect, it } from 'vitest';
import { isAllowedLinkAddress } from './linkAddress';

describe('isAllowedLinkAddress', () => {
  it.each([
    'docs/intro',
    'Docs/Intro.html',
    'docs/intro:part',
    'intro',
    './a b',
    '../up/Notes.html#x',
    '/abs/path',
    '//host.example/x',
    '#top',
    '?q=1',
    '',
    'http://example.com',
    'HTTPS://EXAMPLE.COM',
    'ftp://f.example/a',
    'ftps://f.example/a',
    'mailto:a@b.c',
    'tel:+4912345',
    'callto:someone',
    'sms:+4912345',
    'cid:part1',
    'xmpp:a@b.c',
  ])('accepts %j', (address) => {
    expect(isAllowedLinkAddress(address)).toBe(true);
  });

  it.each([
    'javascript:alert(1)',
    'JavaScript:alert(1)',
    ' javascript:alert(1)',
    '\u0001javascript:alert(1)',
    'java\tscript:alert(1)',
    'java\nscript:alert(1)',
    'java\u00a0script:alert(1)',
    'vbscript:msgbox(1)',
    'data:text/html,<b>x</b>',
    'data:image/png;base64,AA==',
    'file:///etc/passwd',
    'blob:https://e.example/1',
    'x-custom:thing',
  ])('refuses %j', (address) => {
    expect(isAllowedLinkAddress(address)).toBe(false);
  });
});
