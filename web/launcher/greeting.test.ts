import { describe, expect, it } from 'vitest';
import { greetingAt } from './greeting';

describe('greetingAt', () => {
  it.each([
    ['00:00', 'Good morning'],
    ['11:59', 'Good morning'],
    ['12:00', 'Good afternoon'],
    ['17:59', 'Good afternoon'],
    ['18:00', 'Good evening'],
    ['23:59', 'Good evening'],
  ])('at %s local time: %s', (clock, text) => {
    const [h, m] = clock.split(':').map(Number);
    expect(greetingAt(new Date(2026, 11, 16, h, m, 59))).toBe(text);
  });
});
