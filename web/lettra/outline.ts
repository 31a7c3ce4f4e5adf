// The side panel's outline: the document's headings, or for a screenplay the
// paragraphs that open a scene (INT., EXT., INT./EXT., I/E).
import type { Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';

export interface OutlineEntry {
  label: string;
  /** The position just before the block, when the entry was read. */
  pos: number;
  level: number;
}

const SCENE = /^(int|ext|int\.?\/ext|i\/e)[.\s:]/i;

export function isSceneHeading(text: string): boolean {
  const trimmed = text.trim();
  return trimmed !== '' && SCENE.test(trimmed);
}

/** The outline of a document, nested blocks included, in document order. */
export function outlineOf(doc: PMNode, preset: string): OutlineEntry[] {
  const entries: OutlineEntry[] = [];
  const screenplay = preset === 'screenplay';
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    const name = node.type.name;
    if (screenplay) {
      if (name === 'paragraph' && isSceneHeading(node.textContent)) {
        entries.push({ label: node.textContent.trim(), pos, level: 1 });
      }
    } else if (name === 'heading') {
      const level = Number(node.attrs.level);
      entries.push({ label: node.textContent || 'Untitled', pos, level: level >= 1 && level <= 3 ? level : 1 });
    }
    // A text block holds only inline content: nothing further down can be an entry.
    return false;
  });
  return entries;
}

export function buildOutline(editor: Editor, preset: string): OutlineEntry[] {
  return outlineOf(editor.state.doc, preset);
}

/** Whether two outlines show the same: the same entries in order, wherever their blocks now are. */
export function sameOutline(a: readonly OutlineEntry[], b: readonly OutlineEntry[]): boolean {
  return a.length === b.length && a.every((e, i) => e.label === b[i].label && e.level === b[i].level);
}
