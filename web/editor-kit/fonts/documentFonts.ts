// A document saved with web families shows them as soon as it opens, not only
// once the font picker in its window happens to list them.
import type { Node as PMNode } from '@tiptap/pm/model';
import { loadWebFont } from './webFonts';

/** Asks the loader for each named family once, in the order first named. */
export function loadDocumentFonts(families: Iterable<unknown>): void {
  const seen = new Set<string>();
  for (const family of families) {
    if (typeof family !== 'string') continue;
    const name = family.trim();
    if (!name || seen.has(name)) continue;
    seen.add(name);
    loadWebFont(name);
  }
}

/**
 * The font families that the text styles of a rich-text document name. A
 * family list (kept as it came with a paste) names no one family to fetch.
 */
export function richTextFamilies(doc: PMNode): string[] {
  const families: string[] = [];
  doc.descendants((node) => {
    for (const mark of node.marks) {
      const family: unknown = mark.attrs.fontFamily;
      if (typeof family === 'string' && !family.includes(',')) families.push(family);
    }
  });
  return families;
}
