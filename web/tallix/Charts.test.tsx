import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { BarChart, LineChart, PieChart } from './Charts';
import { chartColours } from './chartData';

afterEach(cleanup);

const attrs = (el: Element, ...names: string[]) => names.map((n) => Number(el.getAttribute(n)));
const texts = (root: Element, css: string) => [...root.querySelectorAll(css)].map((e) => e.textContent);

describe('BarChart', () => {
  it('draws [120, -40] around the zero line in two slots, with the gridline levels', () => {
    const { container } = render(<BarChart labels={['Up', 'Down']} values={[120, -40]} title="T" />);
    // hi 120, lo -40, span 160: zero sits at 272 - 40/160 * 240 = 212.
    const axes = [...container.querySelectorAll('.cp-axis')];
    expect(attrs(axes[1], 'x1', 'y1', 'x2', 'y2')).toEqual([48, 212, 704, 212]);
    const bars = [...container.querySelectorAll('.cp-bar')];
    const round = (xs: number[]) => xs.map((x) => Math.round(x * 1000) / 1000);
    expect(bars.map((b) => round(attrs(b, 'x', 'y', 'width', 'height')))).toEqual([
      [97.2, 32, 229.6, 180],
      [425.2, 212, 229.6, 60],
    ]);
    expect(texts(container, '.cp-label')).toEqual(['0', '40', '80', '120']);
    expect(texts(container, '.cp-xlab')).toEqual(['Up', 'Down']);
    expect(container.querySelector('.cp-title')!.textContent).toBe('T');
  });
});

describe('LineChart', () => {
  it('puts a single value in the middle at the bottom', () => {
    const { container } = render(<LineChart labels={['a']} values={[5]} title="T" />);
    expect(attrs(container.querySelector('.cp-dot')!, 'cx', 'cy')).toEqual([376, 272]);
    expect(texts(container, '.cp-xlab')).toEqual(['a']);
  });
  it.each([
    [16, [0, 2, 4, 6, 8, 10, 12, 14]],
    [30, [0, 3, 6, 9, 12, 15, 18, 21, 24, 27]],
    [15, Array.from({ length: 15 }, (_, i) => i)],
  ])('with %d values labels the points %j', (n, shown) => {
    const labels = Array.from({ length: n }, (_, i) => String(i));
    const { container } = render(<LineChart labels={labels} values={labels.map(Number)} title="T" />);
    expect(texts(container, '.cp-xlab')).toEqual(shown.map(String));
    expect(container.querySelectorAll('.cp-dot')).toHaveLength(n);
  });
});

describe('PieChart', () => {
  it('twelve values: colours wrap and the legend has ten rows', () => {
    const values = Array.from({ length: 12 }, () => 1);
    const { container } = render(<PieChart labels={values.map((_, i) => `L${i}`)} values={values} title="T" />);
    const fills = [...container.querySelectorAll('.cp-slice')].map((s) => s.getAttribute('fill'));
    expect(fills.slice(10)).toEqual([chartColours[0], chartColours[1]]);
    expect(texts(container, '.cp-legend')).toHaveLength(10);
    expect(texts(container, '.cp-legend')[0]).toBe('L0 · 8%');
  });
  it('one value is a full disc at 100%', () => {
    const { container } = render(<PieChart labels={['only']} values={[3]} title="T" />);
    expect(container.querySelector('circle.cp-slice')).not.toBeNull();
    expect(texts(container, '.cp-legend')).toEqual(['only · 100%']);
  });
  it('negative values draw no slice and end in 0%', () => {
    const { container } = render(<PieChart labels={['a', 'b']} values={[-2, 4]} title="T" />);
    expect(container.querySelectorAll('.cp-slice')).toHaveLength(1);
    expect(texts(container, '.cp-legend')).toEqual(['a · 0%', 'b · 100%']);
  });
  it.each([[[0, 0]], [[-1, -5]]])('%j shows "All values are zero."', (values) => {
    const { container } = render(<PieChart labels={['a', 'b']} values={values} title="T" />);
    expect(container.textContent).toBe('All values are zero.');
    expect(container.querySelector('svg')).toBeNull();
  });
});
