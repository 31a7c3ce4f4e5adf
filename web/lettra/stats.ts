// Word, character and page counts of the status bar.
import type { Node as PMNode } from '@tiptap/pm/model';

export interface DocumentStats {
  words: number;
  chars: number;
  pages: number;
}

const WORDS_PER_PAGE = 250;

/**
 * The document's plain text: two line feeds before every block but the very
 * first (nested blocks included), one for each hard line break.
 */
export function plainText(doc: PMNode): string {
  const parts: string[] = [];
  let first = true;
  doc.descendants((node) => {
    if (node.isBlock) {
      if (first) first = false;
      else parts.push('\n\n');
    } else if (node.isText) {
      parts.push(node.text ?? '');
    } else if (node.type.name === 'hardBreak') {
      parts.push('\n');
    }
    return true;
  });
  return parts.join('');
}

export function documentStats(doc: PMNode): DocumentStats {
  const text = plainText(doc);
  const trimmed = text.trim();
  const words = trimmed ? trimmed.split(/\s+/).length : 0;
  return { words, chars: text.length, pages: Math.max(1, Math.ceil(words / WORDS_PER_PAGE)) };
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
