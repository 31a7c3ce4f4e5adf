/** Deepest nesting of parentheses, calls and unary minus signs that a formula may have. */
export const MAX_NESTING = 200;

/**
 * Most cells a range may cover when the sheet cannot list its keys and every cell is looked
 * up (26 columns of 500,000 rows fit).
 */
export const MAX_SCANNED_RANGE = 16_000_000;

/** Most cells a range list may have when it is turned into text. */
export const MAX_RANGE_TEXT = 1_000_000;

/**
 * Work allowed for the cells of one reference cycle (tokens and cell reads of every chain state
 * evaluated) before they all give up with "#ERR". A ring of about 2,200 cells fits: its states
 * grow with the square of its length.
 */
export const MAX_CYCLE_WORK = 25_000_000;

/** Most chain states of one cycle kept for reuse; cycles that need more give up with "#ERR". */
export const MAX_CYCLE_MEMO = 100_000;

/**
 * Thrown inside the engine when a formula would need more time or memory than the limits allow;
 * caught where a cell's text is produced, which then shows "#ERR". Never escapes the module.
 */
export class LimitExceeded extends Error {
  constructor() {
    super('formula limit exceeded');
  }
}
