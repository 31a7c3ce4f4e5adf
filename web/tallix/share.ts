// The CSV export and the send to Lettra go through the exports of the documents subsystem,
// which take the formula engine as the sheet's evaluator.
import { exportToFile, newLettraDocument, sheetToCsv, sheetToHtml } from '../documents/exports';
import type { Document, SheetBody } from '../documents/types';
import { FormulaEngine } from '../documents/formula';

export type SheetEvaluatorFactory = (cells: Readonly<Record<string, string>>) => { evaluateCell(raw: string): string };

/** What sharing a sheet needs from the documents subsystem; tests hand in their own. */
export interface SheetShareServices {
  exportToFile(name: string, ext: string, label: string, text: string): Promise<boolean>;
  sheetToCsv(body: SheetBody, engine: SheetEvaluatorFactory): string;
  sheetToHtml(body: SheetBody, title: string, engine: SheetEvaluatorFactory): string;
  newLettraDocument(title: string, html: string): Document;
}

/** One engine per sheet, so a whole sheet is evaluated once. */
export const sheetEvaluator: SheetEvaluatorFactory = (cells) => FormulaEngine.forCells(cells);

export function documentShareServices(): SheetShareServices {
  return { exportToFile, newLettraDocument, sheetToCsv, sheetToHtml };
}
