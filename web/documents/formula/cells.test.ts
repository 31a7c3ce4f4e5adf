import { describe, expect, it } from 'vitest';
import { expandRange } from './cells';

describe('expandRange', () => {
  it.each([
    ['A1', 'B2', ['A1', 'A2', 'B1', 'B2']],
    ['B2', 'A1', ['A1', 'A2', 'B1', 'B2']],
    ['b1', 'a2', ['A1', 'A2', 'B1', 'B2']],
    ['A01', 'A2', ['A1', 'A2']],
    ['A0', 'A1', ['A0', 'A1']],
    ['Z1', 'AA1', ['Z1', 'AA1']],
    ['A1', '5', []],
    ['A1', 'B', []],
    ['1A', 'B2', []],
  ])('%s:%s', (from, to, keys) => {
    expect([...expandRange(from, to)]).toEqual(keys);
    expect(expandRange(from, to)).toHaveLength(keys.length);
  });

  it('B3:A1 covers the same six cells as A1:B3', () => {
    expect([...expandRange('B3', 'A1')]).toEqual([...expandRange('A1', 'B3')]);
    expect(expandRange('A1', 'B3')).toHaveLength(6);
  });
});

describe('expandRange of a huge range', () => {
  it('answers at once and lists its keys on demand', () => {
    const keys = expandRange('A1', 'Z500000');
    expect(keys).toHaveLength(26 * 500_000);
    expect([keys.at(0), keys.at(499_999), keys.at(500_000), keys.at(keys.length - 1), keys.at(keys.length)]).toEqual([
      'A1',
      'A500000',
      'B1',
      'Z500000',
      undefined,
    ]);
    const first: string[] = [];
    for (const key of keys) {
      if (first.length === 3) break;
      first.push(key);
    }
    expect(first).toEqual(['A1', 'A2', 'A3']);
  });
});
