import { describe, expect, it } from 'vitest';
import { leadingNumber, RangeList, resultText, toNumber, truth } from './values';

describe('toNumber', () => {
  it.each([
    ['', 0],
    ['   ', 0],
    [' 12 ', 12],
    ['-1.5e3', -1500],
    ['+.5', 0.5],
    ['5.', 5],
    ['0x1A', 26],
    ['0B101', 5],
    ['0o17', 15],
    ['-Infinity', -Infinity],
    ['12abc', NaN],
    ['-0x1', NaN],
    ['1,000', NaN],
    ['.', NaN],
    ['=1', NaN],
  ])('%j is %d', (text, n) => {
    expect(toNumber(text)).toBe(n);
  });

  it.each([
    [undefined, NaN],
    [7, 7],
    [new RangeList(0), 0],
    [RangeList.of([4]), 4],
    [new RangeList(1), 0],
    [RangeList.of([1, 2]), NaN],
  ])('value %o is %d', (value, n) => {
    expect(toNumber(value)).toBe(n);
  });
});

describe('leadingNumber', () => {
  it.each([
    ['12abc', 12],
    [' 7 ', 7],
    ['1e3', 1000],
    ['0x1A', 0],
    ['1.2.3', 1.2],
    ['-Infinityx', -Infinity],
    ['', NaN],
    ['abc', NaN],
    ['.', NaN],
  ])('%j is %d', (text, n) => {
    expect(leadingNumber(text)).toBe(n);
  });
});

describe('resultText', () => {
  it.each([
    [3, '3'],
    [-0, '0'],
    [0.1 + 0.2, '0.3'],
    [1 / 3, '0.333333'],
    [2 / 3, '0.666667'],
    [-1 / 3, '-0.333333'],
    [0.5, '0.5'],
    [1e-7, '0'],
    [-1e-7, '0'],
    [5e-7, '0.000001'],
    [-5e-7, '0'],
    [1e21, '1e+21'],
    [123456789.1234567, '123456789.123457'],
    [Infinity, '#ERR'],
    [-Infinity, '#ERR'],
    [NaN, '#ERR'],
    ['abc', 'abc'],
    ['', ''],
    [RangeList.of([1, 0.5, -0]), '1,0.5,0'],
    [new RangeList(3, [1], [2]), '0,2,0'],
  ])('%o shows %j', (value, text) => {
    expect(resultText(value)).toBe(text);
  });
});

describe('truth', () => {
  it.each([
    [undefined, false],
    [0, false],
    [NaN, false],
    [-1, true],
    ['', false],
    ['0', true],
    [new RangeList(0), true],
  ])('%o is %s', (value, t) => {
    expect(truth(value)).toBe(t);
  });
});
