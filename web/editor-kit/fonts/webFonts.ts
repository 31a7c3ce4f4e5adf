// Adds a web family's stylesheet to the page the first time it is needed. The
// loader never waits for or checks the answer: offline the stylesheet fails
// quietly and text shows in the rest of its family list.
import { deploymentSetting } from '../../documents/deployment';
import { isSystemFont } from './catalogue';

export const DEFAULT_WEIGHTS: readonly number[] = [400, 500, 600, 700];

/** Request keys ("family|weights") handled in this page; only ever added to. */
export const requestedWebFonts = new Set<string>();

/** The id of a family's link element: every run of characters other than ASCII letters and digits becomes "-". */
export const webFontElementId = (family: string): string => `gf-${family.replace(/[^A-Za-z0-9]+/g, '-')}`;

export function webFontAddress(family: string, weights: readonly number[] = DEFAULT_WEIGHTS): string {
  const name = encodeURIComponent(family).replace(/%20/g, '+');
  return `${deploymentSetting('webFontServiceUrl')}/css2?family=${name}:wght@${weights.join(';')}&display=swap`;
}

export function loadWebFont(family: string, weights: readonly number[] = DEFAULT_WEIGHTS): void {
  if (!family || isSystemFont(family)) return;
  const key = `${family}|${weights.join(',')}`;
  if (requestedWebFonts.has(key)) return;
  requestedWebFonts.add(key);
  const id = webFontElementId(family);
  if (document.getElementById(id)) return;
  const link = document.createElement('link');
  link.id = id;
  link.rel = 'stylesheet';
  link.href = webFontAddress(family, weights);
  document.head.appendChild(link);
}

export const STARTUP_FONTS: readonly string[] = ['Inter', 'Roboto', 'Lora', 'Playfair Display', 'JetBrains Mono'];

/** Called once by each page's root as it starts. */
export function loadStartupFonts(): void {
  for (const family of STARTUP_FONTS) loadWebFont(family);
}
