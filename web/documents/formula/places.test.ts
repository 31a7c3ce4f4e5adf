import { describe, expect, it } from 'vitest';
import { parseCanonicalKey, placeOf, PLACE_ROWS } from '../sheet/cellKeys';
import { PlaceMap } from './places';

describe('placeOf', () => {
  it.each<[string, [number, number] | null]>([
    ['A1', [0, 1]],
    ['A0', [0, 0]],
    ['Z9', [25, 9]],
    ['AB12', [27, 12]],
    ['ZZZ1000000', [18277, 1_000_000]],
    ['A1000001', null],
    ['AAAA1', null],
    ['A01', null],
    ['a1', null],
    ['A', null],
    ['1', null],
    ['A1B', null],
    ['', null],
  ])('%j is at %j', (key, at) => {
    expect(placeOf(key)).toBe(at ? at[0] * PLACE_ROWS + at[1] : -1);
    // Within the bounds of a sheet it reads what the keys' own reader reads.
    if (at) expect(parseCanonicalKey(key)).toEqual({ col: at[0], row: at[1] });
  });
});

describe('PlaceMap', () => {
  it('keeps keys with and without a place apart, and forgets what is deleted', () => {
    const map = new PlaceMap<string>();
    for (const key of ['A1', 'A01', 'a1', 'B7', 'AAAA1', 'A2000000']) map.set(key, `v${key}`);
    for (const key of ['A1', 'A01', 'a1', 'B7', 'AAAA1', 'A2000000']) expect(map.get(key)).toBe(`v${key}`);
    expect(map.get('A2')).toBeUndefined();
    expect(map.get('B6')).toBeUndefined();
    expect(map.get('C1')).toBeUndefined();
    map.delete('A1');
    map.delete('a1');
    expect(map.get('A1')).toBeUndefined();
    expect(map.get('a1')).toBeUndefined();
    expect(map.get('A01')).toBe('vA01');
    expect(map.at(placeOf('B7'))).toBe('vB7');
  });
});
