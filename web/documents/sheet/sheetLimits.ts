/**
 * Most columns (A to ZZZ) and rows a sheet has: the grid cuts a body claiming more to these, and
 * every export and conversion of a sheet reads the same bounds.
 */
export const MAX_SHEET_COLS = 18_278;
export const MAX_SHEET_ROWS = 1_000_000;
