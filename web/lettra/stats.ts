// Word, character and page counts of the status bar.
import type { Node as PMNode } from '@tiptap/pm/model';

export interface DocumentStats {
  words: number;
  chars: number;
  pages: number;
}

const WORDS_PER_PAGE = 250;

// One top-level block's part of the plain text (its own inline text, and two
// line feeds before each block nested in it), the same wherever it stands.
function blockText(node: PMNode): string {
  const parts: string[] = [];
  const inline = (n: PMNode) => {
    if (n.isText) parts.push(n.text ?? '');
    else if (n.type.name === 'hardBreak') parts.push('\n');
  };
  inline(node);
  node.descendants((child) => {
    if (child.isBlock) parts.push('\n\n');
    else inline(child);
    return true;
  });
  return parts.join('');
}

/**
 * The document's plain text: two line feeds before every block but the very
 * first (nested blocks included), one for each hard line break.
 */
export function plainText(doc: PMNode): string {
  const parts: string[] = [];
  doc.forEach((node, _offset, index) => {
    if (index > 0 && node.isBlock) parts.push('\n\n');
    parts.push(blockText(node));
  });
  return parts.join('');
}

// Blocks an edit did not touch are the same node objects in the next document,
// so a recount reads only the blocks that changed.
const blockCounts = new WeakMap<PMNode, { words: number; chars: number }>();

function blockCount(node: PMNode): { words: number; chars: number } {
  let counts = blockCounts.get(node);
  if (!counts) {
    const text = blockText(node);
    counts = { words: text.match(/\S+/g)?.length ?? 0, chars: text.length };
    blockCounts.set(node, counts);
  }
  return counts;
}

export function documentStats(doc: PMNode): DocumentStats {
  // Blocks are parted by line feeds, so the words are the blocks' words added up.
  let words = 0;
  let chars = 0;
  doc.forEach((node, _offset, index) => {
    const counts = blockCount(node);
    words += counts.words;
    chars += counts.chars + (index > 0 && node.isBlock ? 2 : 0);
  });
  return { words, chars, pages: Math.max(1, Math.ceil(words / WORDS_PER_PAGE)) };
}

/** The three texts of the status bar, grouped in the user's locale. */
export function statsTexts(stats: DocumentStats, locale?: string): [string, string, string] {
  const group = new Intl.NumberFormat(locale);
  return [
    `${group.format(stats.words)} words`,
    `${group.format(stats.chars)} characters`,
    `~${group.format(stats.pages)} page${stats.pages === 1 ? '' : 's'}`,
  ];
}
