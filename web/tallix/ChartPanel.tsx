// A modal card that charts the active column as bars, a line or a pie. The column is read
// once per opening (and when the body or column changes); switching the kind only redraws.
import { useMemo, useState } from 'react';
import type { SheetBody } from '../documents/types';
import { chartData, chartDescription } from './chartData';
import { BarChart, LineChart, PieChart } from './Charts';
import './ChartPanel.css';

export interface ChartPanelProps {
  body: SheetBody;
  anchorCol: number;
  /** The active cell's row; the chart reads the whole column whatever it is. */
  anchorRow?: number;
  onClose: () => void;
}

const KINDS = ['bar', 'line', 'pie'] as const;
type Kind = (typeof KINDS)[number];

export function ChartPanel({ body, anchorCol, onClose }: ChartPanelProps) {
  const [kind, setKind] = useState<Kind>('bar');
  const data = useMemo(() => chartData(body, anchorCol), [body, anchorCol]);
  const Chart = kind === 'bar' ? BarChart : kind === 'line' ? LineChart : PieChart;
  return (
    <div className="modal-bg" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="modal modal-wide cp-card" role="dialog" aria-label="Chart">
        <div className="cp-head">
          <h3>Chart</h3>
          <div className="cp-types">
            {KINDS.map((k) => (
              <button key={k} type="button" className={k === kind ? 'cp-type is-on' : 'cp-type'} onClick={() => setKind(k)}>
                {k[0].toUpperCase() + k.slice(1)}
              </button>
            ))}
          </div>
        </div>
        <p className="s">{chartDescription(data)}</p>
        <div className="cp-stage">
          {data.values.length === 0 ? (
            <div className="cp-empty">No numeric data in this column.</div>
          ) : (
            <Chart labels={data.labels} values={data.values} title={data.title} />
          )}
        </div>
        <div className="modal-actions">
          <button type="button" className="btn ghost" onClick={onClose}>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}
