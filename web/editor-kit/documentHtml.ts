// The editor's HTML as getHTML() writes it, built from each top-level block's
// HTML. An edit makes new nodes only for the blocks it touches, so a save after
// it serialises those again and reuses the others (a large picture among them).
import type { Editor } from '@tiptap/core';
import { DOMSerializer, Fragment, type Node as PMNode } from '@tiptap/pm/model';

const blockHtml = new WeakMap<PMNode, string>();
let container: HTMLElement | null = null;

// The serialisation getHTML() does for a whole document, for one block: a
// container's inner HTML is its children's HTML one after another.
function htmlOfBlock(node: PMNode): string {
  let html = blockHtml.get(node);
  if (html === undefined) {
    container ??= document.implementation.createHTMLDocument().createElement('div');
    container.appendChild(DOMSerializer.fromSchema(node.type.schema).serializeFragment(Fragment.from(node)));
    html = container.innerHTML;
    container.replaceChildren();
    blockHtml.set(node, html);
  }
  return html;
}

export function documentHtml(editor: Editor): string {
  const parts: string[] = [];
  editor.state.doc.forEach((node) => parts.push(htmlOfBlock(node)));
  return parts.join('');
}

const WARM_AFTER_MS = 1000;
const WARM_SLICE_MS = 8;

/**
 * Serialises the editor's blocks in short slices while the page is otherwise
 * idle, starting a moment after opening, so the first save after an edit
 * serialises only what the edit touched. Answers the function that stops it.
 */
export function warmDocumentHtml(editor: Editor): () => void {
  let index = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const slice = () => {
    timer = null;
    if (editor.isDestroyed) return;
    const { doc } = editor.state;
    const end = performance.now() + WARM_SLICE_MS;
    while (index < doc.childCount && performance.now() < end) htmlOfBlock(doc.child(index++));
    if (index < doc.childCount) timer = setTimeout(slice, 0);
  };
  timer = setTimeout(slice, WARM_AFTER_MS);
  return () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
}
