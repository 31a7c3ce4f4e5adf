import type { CellFormat } from '../documents/types';

/** What the ribbon (or the plain bar before it) can do; each control calls one member. */
export interface SheetActions {
  back: () => void;
  saveAs: () => void;
  exportCsv: () => void;
  /** Present only when the editor can open documents in tabs. */
  sendToLettra?: () => void;
  cloudSync: () => void;
  addRow: () => void;
  addCol: () => void;
  insertRowAbove: () => void;
  insertColLeft: () => void;
  deleteRow: () => void;
  deleteCol: () => void;
  /** "asc" sorts ascending, any other value descending. */
  sortCol: (dir: string) => void;
  openChart: () => void;
  selectionFmt: CellFormat;
  patchFmt: (patch: Partial<Record<keyof CellFormat, unknown>>) => void;
  selectionRef: string;
}
