// Which numbers of a column are charted, under which labels and title.
import type { SheetBody } from '../documents/types';
import { cellKey, columnName } from '../documents/sheet/cellKeys';
import { toNumber } from '../documents/formula';

export const chartColours = ['#ff3217', '#ff8a00', '#1a9e4b', '#0071e3', '#a930e0', '#d2a106', '#16161a', '#0e1116', '#7f7f8a', '#ff5a8e'] as const;

export const MAX_CHART_VALUES = 30;

export interface ChartData {
  labels: string[];
  values: number[];
  valCol: number;
  labCol: number | null;
  headerRow: 0 | 1;
  title: string;
  labelCaption: string;
}

const isNumeric = (text: string) => !Number.isNaN(toNumber(text));

/** The text as stored; "" for an absent cell. */
const stored = (body: SheetBody, col: number, row: number) => {
  const key = cellKey(col, row);
  return Object.prototype.hasOwnProperty.call(body.cells, key) ? body.cells[key] : undefined;
};

export function chartData(body: SheetBody, anchorCol: number): ChartData {
  const valCol = anchorCol;
  const labCol = valCol > 0 ? valCol - 1 : null;
  const t1 = stored(body, valCol, 1) ?? '';
  const t2 = stored(body, valCol, 2) ?? '';
  const header = t1 !== '' && !isNumeric(t1) && isNumeric(t2);
  const first = header ? 2 : 1;
  const labels: string[] = [];
  const values: number[] = [];
  for (let r = first; r < first + MAX_CHART_VALUES && r <= body.rows; r++) {
    const text = stored(body, valCol, r);
    if (text === undefined || text === '') break;
    const n = toNumber(text);
    if (!Number.isFinite(n)) break;
    values.push(n);
    const label = labCol === null ? undefined : stored(body, labCol, r);
    labels.push(label ?? String(r));
  }
  return {
    labels,
    values,
    valCol,
    labCol,
    headerRow: header ? 1 : 0,
    title: header ? t1 : columnName(valCol),
    labelCaption: header && labCol !== null ? (stored(body, labCol, 1) ?? columnName(labCol)) : 'Label',
  };
}

/** The text when it fits in `limit` UTF-16 units, else its start and "…", never half a pair. */
export function truncateLabel(text: string, limit = 8): string {
  if (text.length <= limit) return text;
  let cut = limit - 1;
  const last = text.charCodeAt(cut - 1);
  // A high surrogate at the cut would leave half a character.
  if (cut > 0 && last >= 0xd800 && last <= 0xdbff) cut--;
  return text.slice(0, cut) + '…';
}

/** The description line under the heading. */
export function chartDescription(d: ChartData): string {
  const col = columnName(d.valCol);
  if (d.values.length === 0) return `Pick a numeric column first. Currently looking at column ${col}.`;
  let text = `Charting ${d.values.length} value${d.values.length === 1 ? '' : 's'} from column ${col} (${d.title})`;
  if (d.labCol !== null) text += `, labelled by column ${columnName(d.labCol)} (${d.labelCaption})`;
  return text + '.';
}
