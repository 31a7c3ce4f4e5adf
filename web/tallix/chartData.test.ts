import { describe, expect, it } from 'vitest';
import type { SheetBody } from '../documents/types';
import { chartData, chartDescription, truncateLabel } from './chartData';

const body = (cells: Record<string, string>, rows = 50): SheetBody => ({ cols: 4, rows, colWidths: [], rowHeights: [], cells });
const column = (col: string, texts: string[]) => Object.fromEntries(texts.map((t, i) => [`${col}${i + 1}`, t]).filter(([, t]) => t !== '<absent>'));

describe('ChartData', () => {
  it.each<[string, Record<string, string>, number, Partial<ReturnType<typeof chartData>>]>([
    ['a header over numbers, labels from the column to the left', { ...column('B', ['Month', 'Jan', 'Feb']), ...column('C', ['Sales', '120', '95']) }, 2,
      { headerRow: 1, title: 'Sales', values: [120, 95], labels: ['Jan', 'Feb'], labCol: 1, labelCaption: 'Month' }],
    ['a header over an empty row charts nothing', column('A', ['Sales', '<absent>', '5']), 0, { headerRow: 1, values: [] }],
    ['a number in row 1 is no header', column('A', ['7', '8']), 0, { headerRow: 0, title: 'A', values: [7, 8], labels: ['1', '2'], labCol: null }],
    ['the series ends at a formula', column('A', ['1', '2', '=A1', '4']), 0, { values: [1, 2] }],
    ['the series ends at 1,234', column('A', ['1', '1,234', '4']), 0, { values: [1] }],
    ['the series ends at n/a', column('A', ['1', 'n/a']), 0, { values: [1] }],
    ['the series ends at Infinity', column('A', ['1', 'Infinity', '3']), 0, { values: [1] }],
    ['padded, exponent and hex numbers count; blanks count 0', column('A', [' 12 ', '1e3', '0x1A', '   ']), 0, { values: [12, 1000, 26, 0] }],
    ['an absent label gives the row number, a formula label its text', { ...column('A', ['x', '<absent>', '=B1']), ...column('B', ['1', '2', '3']) }, 1,
      { values: [1, 2, 3], labels: ['x', '2', '=B1'] }],
    ['a header with no caption cell names the label column', { ...column('C', ['Sales', '5']) }, 2, { labelCaption: 'B', labels: ['2'] }],
  ])('%s', (_, cells, col, expected) => {
    expect(chartData(body(cells), col)).toMatchObject(expected);
  });

  it('40 rows give 30 values; 24 rows with a header give at most 23', () => {
    const forty = column('A', Array.from({ length: 40 }, (_, i) => String(i)));
    expect(chartData(body(forty), 0).values).toHaveLength(30);
    const withHeader = column('A', ['N', ...Array.from({ length: 30 }, (_, i) => String(i))]);
    expect(chartData(body(withHeader, 24), 0).values).toHaveLength(23);
  });

  it.each<[Record<string, string>, number, string]>([
    [column('A', ['x']), 0, 'Pick a numeric column first. Currently looking at column A.'],
    [column('A', ['5']), 0, 'Charting 1 value from column A (A).'],
    [{ ...column('B', ['Item', 'a', 'b']), ...column('C', ['Price', '1', '2']) }, 2, 'Charting 2 values from column C (Price), labelled by column B (Item).'],
    [column('B', ['3', '4']), 1, 'Charting 2 values from column B (B), labelled by column A (Label).'],
  ])('description of %j at column %d', (cells, col, text) => {
    expect(chartDescription(chartData(body(cells), col))).toBe(text);
  });
});

describe('truncateLabel', () => {
  it.each([
    ['September', 8, 'Septemb…'],
    ['August', 8, 'August'],
    ['fifteen chars!!', 14, 'fifteen chars…'],
    ['fourteen chars', 14, 'fourteen chars'],
    ['abcdef😀gh', 8, 'abcdef…'],
    ['abcde😀gh', 8, 'abcde😀…'],
  ])('%j at %d is %j', (text, limit, out) => {
    expect(truncateLabel(text, limit)).toBe(out);
  });
});
