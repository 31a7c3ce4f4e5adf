// What a cell shows once its number format is applied, and how a format patch lands.
import type { CellFormat, SheetBody } from '../documents/types';
import { numberText, toNumber } from '../documents/formula';
import { cleanFormat } from './sheetBody';

/** x with `digits` decimals, rounded from its exact binary value, an exact tie away from zero. */
function fixed(x: number, digits: number): string {
  // toFixed breaks ties upwards; on the magnitude that is away from zero, and the sign stays.
  return x < 0 ? '-' + (-x).toFixed(digits) : x.toFixed(digits);
}

const dollarFormats = new Map<string, Intl.NumberFormat>();

function dollars(x: number, locale: string | undefined): string {
  const id = locale ?? '';
  let f = dollarFormats.get(id);
  if (!f) {
    f = new Intl.NumberFormat(locale, {
      style: 'currency',
      currency: 'USD',
      minimumFractionDigits: 2,
      maximumFractionDigits: 2,
      roundingMode: 'halfExpand',
    } as Intl.NumberFormatOptions);
    dollarFormats.set(id, f);
  }
  return f.format(x);
}

/**
 * A cell's shown text under a number format. Text that is not a finite number passes through.
 * `locale` is the user's by default.
 */
export function formatNumber(text: string, num: string | undefined, locale?: string): string {
  if (!num) return text;
  const x = toNumber(text);
  if (!Number.isFinite(x)) return text;
  switch (num) {
    case '0':
      return numberText(Math.round(x));
    case '0.00':
      return Math.abs(x) >= 1e21 ? numberText(x) : fixed(x, 2);
    case '0%': {
      const p = x * 100;
      return (Math.abs(p) >= 1e21 ? numberText(p) : fixed(p, 0)) + '%';
    }
    case '$':
      return dollars(x, locale);
    default:
      return text;
  }
}

/** The body with the patch laid over one cell's format; an emptied record leaves `fmts`. */
export function patchFormat(body: SheetBody, key: string, patch: Partial<Record<keyof CellFormat, unknown>>): SheetBody {
  const current = body.fmts?.[key] ?? {};
  const next = cleanFormat({ ...current, ...patch });
  const fmts = { ...(body.fmts ?? {}) };
  if (next) fmts[key] = next;
  else delete fmts[key];
  return { ...body, fmts };
}
