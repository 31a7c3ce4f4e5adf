// The text colour of text that names none of its own on a ground that a document sets (a sheet
// cell's fill, a slide's background). The theme's ink is made for the theme's own surfaces:
// light ink on a pale ground in the dark theme, or dark ink on a dark ground in the light one,
// cannot be read. Such text is drawn in whichever of the two inks stands out more against its
// ground; what is stored stays as it is.

export const DARK_INK = '#16161a';
export const LIGHT_INK = '#f3f3f5';

type Rgba = [number, number, number, number];

function hexColour(text: string): Rgba | null {
  const m = /^#([0-9a-f]{3,8})$/i.exec(text);
  if (!m || m[1].length === 5 || m[1].length === 7) return null;
  const h = m[1];
  const short = h.length <= 4;
  const part = (i: number) => (short ? parseInt(h[i] + h[i], 16) : parseInt(h.slice(i * 2, i * 2 + 2), 16));
  const count = short ? h.length : h.length / 2;
  return [part(0), part(1), part(2), count === 4 ? part(3) / 255 : 1];
}

function rgbColour(text: string): Rgba | null {
  const m = /^rgba?\(\s*([^)]*)\)$/i.exec(text);
  if (!m) return null;
  const parts = m[1].split(/\s*[,/]\s*|\s+/).filter(Boolean);
  if (parts.length !== 3 && parts.length !== 4) return null;
  const channel = (p: string) => (p.endsWith('%') ? (parseFloat(p) * 255) / 100 : parseFloat(p));
  const [r, g, b] = parts.slice(0, 3).map(channel);
  const a = parts[3] === undefined ? 1 : parts[3].endsWith('%') ? parseFloat(parts[3]) / 100 : parseFloat(parts[3]);
  if (![r, g, b, a].every(Number.isFinite)) return null;
  return [r, g, b, a];
}

const KEYWORDS: Readonly<Record<string, Rgba>> = { white: [255, 255, 255, 1], black: [0, 0, 0, 1] };

function luminance([r, g, b]: Rgba): number {
  const lin = (v: number) => {
    const c = Math.min(255, Math.max(0, v)) / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

const contrast = (a: number, b: number) => (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
const DARK_L = luminance(hexColour(DARK_INK)!);
const LIGHT_L = luminance(hexColour(LIGHT_INK)!);

/**
 * The ink for text on `fill`, or null when the fill is not a colour read here or is mostly
 * see-through (the theme's surface then shows through and the theme's own ink fits). A fill
 * given LIGHT_INK is a dark one.
 */
export function inkOn(fill: string): string | null {
  const text = fill.trim().toLowerCase();
  const rgba = hexColour(text) ?? rgbColour(text) ?? KEYWORDS[text] ?? null;
  if (!rgba || rgba[3] < 0.5) return null;
  const l = luminance(rgba);
  return contrast(l, DARK_L) >= contrast(l, LIGHT_L) ? DARK_INK : LIGHT_INK;
}
