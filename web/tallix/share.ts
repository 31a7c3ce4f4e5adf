// The CSV export and the send to Lettra go through the exports of the documents subsystem,
// which take the formula engine as the sheet's evaluator.
import * as documents from '../documents';
import { FormulaEngine } from '../documents/formula';
import type { Document, SheetBody } from '../documents';

export type SheetEvaluatorFactory = (cells: Readonly<Record<string, string>>) => { evaluateCell(raw: string): string };

/** What sharing a sheet needs from the documents subsystem. */
export interface SheetShareServices {
  exportToFile(name: string, ext: string, label: string, text: string): Promise<boolean>;
  sheetToCsv(body: SheetBody, engine: SheetEvaluatorFactory): string;
  sheetToHtml(body: SheetBody, title: string, engine: SheetEvaluatorFactory): string;
  newLettraDocument(title: string, html: string): Document;
}

/** One engine per sheet, so a whole sheet is evaluated once. */
export const sheetEvaluator: SheetEvaluatorFactory = (cells) => FormulaEngine.forCells(cells);

/**
 * The exports as the documents subsystem provides them; null while it has none, so that the
 * editor offers no share action that would do nothing.
 */
export function documentShareServices(): SheetShareServices | null {
  const d = documents as unknown as Partial<SheetShareServices>;
  if (!d.exportToFile || !d.sheetToCsv || !d.sheetToHtml || !d.newLettraDocument) return null;
  return d as SheetShareServices;
}
