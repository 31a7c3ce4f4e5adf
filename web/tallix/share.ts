// The CSV export and the send to Lettra go through the exports of the documents subsystem,
// which take the formula engine as the sheet's evaluator.
import { exportToFile } from '../documents/exports';
import { newLettraDocument } from '../documents/newDocuments';
import { sheetToCsv, sheetToHtml, type SheetEvaluatorFactory } from '../documents/sheetExports';
import type { Document, SheetBody } from '../documents/types';

/** What sharing a sheet needs from the documents subsystem; tests hand in their own. */
export interface SheetShareServices {
  exportToFile(name: string, ext: string, label: string, text: string): Promise<boolean>;
  sheetToCsv(body: SheetBody, engine: SheetEvaluatorFactory): string;
  sheetToHtml(body: SheetBody, title: string, engine: SheetEvaluatorFactory): string;
  newLettraDocument(title: string, html: string): Document;
}

export function documentShareServices(): SheetShareServices {
  return { exportToFile, newLettraDocument, sheetToCsv, sheetToHtml };
}
