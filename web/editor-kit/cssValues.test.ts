import { describe, expect, it } from 'vitest';
import { declarations, fontFamilyFromCss, fontFamilyToCss, safeColour, safeCssValue } from './cssValues';

describe('font family names', () => {
  it.each([
    ['Lora', 'Lora'],
    ['Press Start 2P', '"Press Start 2P"'],
    ['Source Sans 3', '"Source Sans 3"'],
    ['M PLUS Rounded 1c', '"M PLUS Rounded 1c"'],
    ['Playfair Display', '"Playfair Display"'],
    ['System UI', '"System UI"'],
    ['Georgia, serif', 'Georgia, serif'],
  ])('%s is written as %s and read back as itself', (family, css) => {
    expect(fontFamilyToCss(family)).toBe(css);
    expect(fontFamilyFromCss(css)).toBe(family);
  });

  it.each([
    'Lora; background: url(https://t.example/x)',
    'Lora"; color: red',
    'a\\62 c',
    '',
    '   ',
  ])('%j is refused', (family) => {
    expect(fontFamilyToCss(family)).toBeNull();
    expect(fontFamilyFromCss(family)).toBeNull();
  });
});

describe('style values', () => {
  it.each(['18px', '1.2em', '11pt', '1.45', 'calc(1em + 2px)', 'larger'])('%s is kept as written', (value) => {
    expect(safeCssValue(value)).toBe(value);
  });

  it.each(['18px; color: red', 'url(https://t.example/x)', 'expression(alert(1))', 'image-set(x 1x)', '1px}', 'x'.repeat(201)])(
    '%s is refused',
    (value) => expect(safeCssValue(value)).toBeNull(),
  );

  it.each([
    ['#ff3217', '#ff3217'],
    ['rgb(255, 50, 23)', 'rgb(255, 50, 23)'],
    ['red', 'red'],
    ['red; background: url(x)', null],
    ['calc(1px)', null],
  ])('the colour %s gives %s', (value, colour) => expect(safeColour(value)).toBe(colour));

  it('splits declarations only outside quotes and brackets', () => {
    expect([...declarations('font-family: "a;b", serif; COLOR: rgb(1, 2, 3);; line-height:1.7')]).toEqual([
      ['font-family', '"a;b", serif'],
      ['color', 'rgb(1, 2, 3)'],
      ['line-height', '1.7'],
    ]);
  });
});
