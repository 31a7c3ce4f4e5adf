export { columnIndex, columnName, parseCellKey } from '../sheet/cellKeys';
export { CellKeyList, expandRange } from './cells';
export { evaluateFormula } from './evaluate';
export { evaluateCell, FormulaEngine, isFormula, sheetView, type CellLookup, type CellSource, type SheetView } from './engine';
export { FUNCTION_NAMES, type FunctionName } from './functions';
export { tokenizeFormula, type Token, type TokenKind } from './tokenizer';
export { leadingNumber, numberText, toNumber, type RangeList, type Value } from './values';
