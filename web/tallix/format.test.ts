import { describe, expect, it } from 'vitest';
import type { SheetBody } from '../documents/types';
import { formatNumber, patchFormat } from './format';

describe('formatNumber', () => {
  it.each([
    ['123', undefined, '123'],
    ['abc', '0%', 'abc'],
    ['#ERR', '0.00', '#ERR'],
    ['Infinity', '0', 'Infinity'],
    [' 12 ', '0', '12'],
    ['0x10', '0', '16'],
    ['-0.4', '0', '0'],
    ['2.5', '0', '3'],
    ['-2.5', '0', '-2'],
    ['', '0.00', '0.00'],
    ['', '0', '0'],
    ['', '0%', '0%'],
    ['1.005', '0.00', '1.00'],
    ['0.125', '0.00', '0.13'],
    ['-0.125', '0.00', '-0.13'],
    ['-0.001', '0.00', '-0.00'],
    ['1e21', '0.00', '1e+21'],
    ['123456.789', '0.00', '123456.79'],
    ['0.125', '0%', '13%'],
    ['-0.004', '0%', '-0%'],
    ['1', 'x', '1'],
  ])('%j under %s shows %j', (text, num, shown) => {
    expect(formatNumber(text, num)).toBe(shown);
  });

  it.each([
    ['1234.5', 'en-US', '$1,234.50'],
    ['', 'en-US', '$0.00'],
    ['-2.005', 'en-US', '-$2.01'],
    ['1234.5', 'de-DE', '1.234,50\u00a0$'],
  ])('%j as dollars in %s is %j', (text, locale, shown) => {
    expect(formatNumber(text, '$', locale)).toBe(shown);
  });
});

describe('patchFormat', () => {
  const body: SheetBody = { cols: 1, rows: 1, colWidths: [116], rowHeights: [30], cells: {} };
  it('keeps the members in order and drops what is unset', () => {
    const on = patchFormat(body, 'A1', { num: '0.00', bold: true, align: 'center' });
    expect(JSON.stringify(on.fmts)).toBe('{"A1":{"bold":true,"align":"center","num":"0.00"}}');
    const off = patchFormat(patchFormat(on, 'A1', { bold: false }), 'A1', { num: '', align: 'left' });
    expect(off.fmts).toEqual({ A1: { align: 'left' } });
  });
  it('removes a record left empty and never changes the body it was given', () => {
    const on = patchFormat(body, 'B2', { bold: true });
    expect(patchFormat(on, 'B2', { bold: false }).fmts).toEqual({});
    expect(on.fmts).toEqual({ B2: { bold: true } });
    expect(body.fmts).toBeUndefined();
  });
});
