import { describe, expect, it } from 'vitest';
import { DARK_INK, inkOn, LIGHT_INK } from './readableInk';

describe('inkOn', () => {
  it.each([
    ['#fff7d1', DARK_INK],
    ['#cfe4ff', DARK_INK],
    ['#FFF', DARK_INK],
    ['white', DARK_INK],
    ['#16161a', LIGHT_INK],
    ['#0071e3', LIGHT_INK],
    ['#000c', LIGHT_INK],
    ['rgb(10, 10, 30)', LIGHT_INK],
    ['rgba(255 255 200 / 90%)', DARK_INK],
    ['#ff321740', null],
    ['rgba(0, 0, 0, 0.2)', null],
    ['transparent', null],
    ['oklch(0.7 0.1 200)', null],
    ['#12345', null],
    ['', null],
  ])('%s -> %s', (fill, ink) => {
    expect(inkOn(fill)).toBe(ink);
  });
});
