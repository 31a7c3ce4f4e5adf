// The three charts, drawn as SVG from labels, values (never empty) and a title.
import { chartColours, truncateLabel } from './chartData';

export interface ChartProps {
  labels: readonly string[];
  values: readonly number[];
  title: string;
}

const LEFT = 48;
const TOP = 32;
const WIDTH = 656;
const HEIGHT = 240;
const BOTTOM = TOP + HEIGHT;

/** A level as its gridline label: one decimal place at most, shortest form. */
const levelText = (v: number) => String(Math.round(v * 10) / 10 + 0);

function scale(lo: number, hi: number) {
  const span = hi === lo ? 1 : hi - lo;
  return { span, y: (v: number) => BOTTOM - ((v - lo) / span) * HEIGHT };
}

function Gridlines({ lo, span, y }: { lo: number; span: number; y: (v: number) => number }) {
  return (
    <>
      {[1, 2, 3, 4].map((k) => {
        const level = lo + (span * k) / 4;
        return (
          <g key={k}>
            <line className="cp-grid" x1={LEFT} x2={LEFT + WIDTH} y1={y(level)} y2={y(level)} />
            <text className="cp-label" x={42} y={y(level) + 4} textAnchor="end">
              {levelText(level)}
            </text>
          </g>
        );
      })}
    </>
  );
}

export function BarChart({ labels, values, title }: ChartProps) {
  const hi = Math.max(0, ...values);
  const lo = Math.min(0, ...values);
  const { span, y } = scale(lo, hi);
  const slot = WIDTH / values.length;
  const bar = slot * 0.7;
  const gap = slot * 0.3;
  return (
    <svg className="cp-svg" viewBox="0 0 720 320" preserveAspectRatio="xMidYMid meet">
      <text className="cp-title" x={360} y={20} textAnchor="middle">
        {title}
      </text>
      <line className="cp-axis" x1={LEFT} y1={TOP} x2={LEFT} y2={BOTTOM} />
      <line className="cp-axis" x1={LEFT} y1={y(0)} x2={LEFT + WIDTH} y2={y(0)} />
      <Gridlines lo={lo} span={span} y={y} />
      {values.map((v, i) => {
        const x = LEFT + gap / 2 + i * slot;
        const top = Math.min(y(0), y(v));
        return (
          <g key={i}>
            <rect className="cp-bar" x={x} y={top} width={bar} height={Math.abs(y(v) - y(0))} />
            <text className="cp-xlab" x={x + bar / 2} y={290} textAnchor="middle">
              {truncateLabel(labels[i] ?? '', 8)}
            </text>
          </g>
        );
      })}
    </svg>
  );
}

export function LineChart({ labels, values, title }: ChartProps) {
  const hi = Math.max(...values);
  const lo = Math.min(...values);
  const { span, y } = scale(lo, hi);
  const n = values.length;
  const x = (i: number) => (n === 1 ? 376 : LEFT + (i / (n - 1)) * WIDTH);
  const points = values.map((v, i) => `${x(i)},${y(v)}`);
  const step = Math.max(1, Math.floor(n / 8));
  return (
    <svg className="cp-svg" viewBox="0 0 720 320" preserveAspectRatio="xMidYMid meet">
      <text className="cp-title" x={360} y={20} textAnchor="middle">
        {title}
      </text>
      <line className="cp-axis" x1={LEFT} y1={TOP} x2={LEFT} y2={BOTTOM} />
      <line className="cp-axis" x1={LEFT} y1={BOTTOM} x2={LEFT + WIDTH} y2={BOTTOM} />
      <Gridlines lo={lo} span={span} y={y} />
      <polygon className="cp-area" points={[`${x(0)},${BOTTOM}`, ...points, `${x(n - 1)},${BOTTOM}`].join(' ')} />
      <polyline className="cp-line" points={points.join(' ')} />
      {values.map((v, i) => (
        <circle key={i} className="cp-dot" cx={x(i)} cy={y(v)} r={3} />
      ))}
      {values.map((_, i) =>
        i % step === 0 ? (
          <text key={i} className="cp-xlab" x={x(i)} y={290} textAnchor="middle">
            {truncateLabel(labels[i] ?? '', 8)}
          </text>
        ) : null,
      )}
    </svg>
  );
}

const CX = 200;
const CY = 170;
const R = 130;

export function PieChart({ labels, values, title }: ChartProps) {
  const parts = values.map((v) => Math.max(0, v));
  const total = parts.reduce((a, b) => a + b, 0);
  if (total === 0) return <div className="cp-empty">All values are zero.</div>;
  const point = (turn: number) => [CX + R * Math.sin(turn * 2 * Math.PI), CY - R * Math.cos(turn * 2 * Math.PI)];
  // Each slice starts where the ones before it end.
  const starts: number[] = [];
  let at = 0;
  for (const p of parts) {
    starts.push(at);
    at += p / total;
  }
  const slices = parts.map((p, i) => {
    const start = starts[i];
    const share = p / total;
    const fill = chartColours[i % chartColours.length];
    if (p <= 0) return null;
    if (share >= 1) return <circle key={i} className="cp-slice" cx={CX} cy={CY} r={R} fill={fill} stroke="var(--surface)" strokeWidth={2} />;
    const [x0, y0] = point(start);
    const [x1, y1] = point(start + share);
    const d = `M${CX} ${CY} L${x0} ${y0} A${R} ${R} 0 ${share > 0.5 ? 1 : 0} 1 ${x1} ${y1} Z`;
    return <path key={i} className="cp-slice" d={d} fill={fill} stroke="var(--surface)" strokeWidth={2} />;
  });
  return (
    <svg className="cp-svg" viewBox="0 0 540 320" preserveAspectRatio="xMidYMid meet">
      <text className="cp-title" x={200} y={20} textAnchor="middle">
        {title}
      </text>
      {slices}
      <g transform="translate(370 60)">
        {parts.slice(0, 10).map((p, i) => (
          <g key={i} className="cp-legend-row" transform={`translate(0 ${i * 22})`}>
            <rect width={14} height={14} rx={3} fill={chartColours[i]} />
            <text className="cp-legend" x={22} y={11}>
              {`${truncateLabel(labels[i] ?? '', 14)} · ${Math.floor((p / total) * 100 + 0.5)}%`}
            </text>
          </g>
        ))}
      </g>
    </svg>
  );
}
