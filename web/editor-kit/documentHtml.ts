// The editor's HTML as getHTML() writes it, built from each top-level block's
// HTML. An edit makes new nodes only for the blocks it touches, so a save after
// it serialises those again and reuses the others (a large picture among them).
import type { Editor } from '@tiptap/core';
import { DOMSerializer, Fragment, type Node as PMNode } from '@tiptap/pm/model';

const blockHtml = new WeakMap<PMNode, string>();
let container: HTMLElement | null = null;

function emptyContainer(): HTMLElement {
  container ??= document.implementation.createHTMLDocument().createElement('div');
  return container;
}

// The serialisation getHTML() does for a whole document, for one block: a
// container's inner HTML is its children's HTML one after another.
function htmlOfBlock(node: PMNode): string {
  let html = blockHtml.get(node);
  if (html === undefined) {
    const box = emptyContainer();
    box.appendChild(DOMSerializer.fromSchema(node.type.schema).serializeFragment(Fragment.from(node)));
    html = box.innerHTML;
    box.replaceChildren();
    blockHtml.set(node, html);
  }
  return html;
}

// Past this many blocks without their HTML, one pass over them all costs less
// than a pass a block: each of those pays the engine's set-up of a
// serialisation, which for a large document's many small blocks is most of it.
const ONE_PASS_FROM = 64;

/**
 * Fills blockHtml for the blocks of `doc` that lack theirs from one
 * serialisation of them all, as getHTML() does it, when there are many. Each
 * block renders as one element of the container, so its HTML is that element's
 * outer HTML; where the container holds anything but one element a block (a
 * node written as none or as several), nothing is taken and the blocks are
 * serialised one by one.
 */
function fillBlockHtml(doc: PMNode): void {
  const missing: PMNode[] = [];
  doc.forEach((node) => {
    if (!blockHtml.has(node)) missing.push(node);
  });
  if (missing.length >= ONE_PASS_FROM) fillInOnePass(missing);
}

function fillInOnePass(missing: readonly PMNode[]): void {
  if (missing.length === 0) return;
  const box = emptyContainer();
  box.appendChild(DOMSerializer.fromSchema(missing[0].type.schema).serializeFragment(Fragment.fromArray(missing)));
  const elements = box.childNodes;
  if (elements.length === missing.length) {
    let whole = true;
    for (let i = 0; i < elements.length && whole; i++) whole = elements[i].nodeType === 1;
    if (whole) missing.forEach((node, i) => blockHtml.set(node, (elements[i] as Element).outerHTML));
  }
  box.replaceChildren();
}

export function documentHtml(editor: Editor): string {
  const { doc } = editor.state;
  fillBlockHtml(doc);
  // Added up rather than joined: the engine then keeps the blocks' texts and copies
  // them into one only if the whole is read, which a save through
  // escapedDocumentHtml never does, so a large picture is not copied each save.
  let html = '';
  doc.forEach((node) => (html += htmlOfBlock(node)));
  return html;
}

/** JSON's escaping of a string's text, without the quotes. */
const escaped = (text: string) => JSON.stringify(text).slice(1, -1);

/**
 * `text` as it stands inside a bridge request that carries a file holding it as a
 * JSON string: escaped for the file, and that escaped again for the request.
 */
export const escapedTwice = (text: string) => escaped(escaped(text));

const blockRequestText = new WeakMap<PMNode, string>();

function requestTextOfBlock(node: PMNode): string {
  let text = blockRequestText.get(node);
  if (text === undefined) {
    const html = htmlOfBlock(node);
    text = escapedTwice(html);
    // Nothing to escape (no quote in it): the same text, held once.
    if (text.length === html.length) text = html;
    blockRequestText.set(node, text);
  }
  return text;
}

/**
 * documentHtml(editor) escaped twice (see escapedTwice), one piece a block: joined,
 * they are escapedTwice(documentHtml(editor)). Each block's piece is kept, so a
 * save after an edit escapes only the blocks it touched.
 */
export function escapedDocumentHtml(editor: Editor): string[] {
  const { doc } = editor.state;
  fillBlockHtml(doc);
  const parts: string[] = [];
  doc.forEach((node) => parts.push(requestTextOfBlock(node)));
  return parts;
}

const READY_SLICE_MS = 10;

// A task of its own, queued at once: a chain of timers is held at least 4 ms a link.
function nextTask(): Promise<void> {
  if (typeof MessageChannel !== 'function') return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const { port1, port2 } = new MessageChannel();
    port1.onmessage = () => {
      port1.close();
      resolve();
    };
    port2.postMessage(null);
  });
}

/**
 * Serialises and escapes the blocks of the editor's document that lack theirs, a
 * slice of about READY_SLICE_MS a task, each slice one pass over a run of them: a
 * save of a long document the warming has not caught up with then reads its blocks
 * kept instead of holding the page for one pass over them all, which at 5 MB kept
 * the keys typed meanwhile from the screen for two seconds.
 */
export async function readyDocumentHtml(editor: Editor): Promise<void> {
  if (editor.isDestroyed) return;
  const missing: PMNode[] = [];
  editor.state.doc.forEach((node) => {
    if (!blockRequestText.has(node)) missing.push(node);
  });
  let run = ONE_PASS_FROM;
  let at = 0;
  while (at < missing.length) {
    const end = performance.now() + READY_SLICE_MS;
    while (at < missing.length && performance.now() < end) {
      const blocks = missing.slice(at, at + run);
      const started = performance.now();
      fillInOnePass(blocks.filter((node) => !blockHtml.has(node)));
      blocks.forEach(requestTextOfBlock);
      at += blocks.length;
      // Runs sized to half a slice from the last one's pace.
      const ms = performance.now() - started;
      run = ms > 0 ? Math.min(4096, Math.max(ONE_PASS_FROM, Math.round((blocks.length * READY_SLICE_MS) / 2 / ms))) : run * 2;
    }
    if (at < missing.length) await nextTask();
    if (editor.isDestroyed) return;
  }
}

const WARM_AFTER_MS = 1000;
const WARM_SLICE_MS = 8;
// How often a warming that has caught up looks again while the document still grows.
const WARM_AGAIN_MS = 250;

/**
 * Serialises (and escapes, see escapedDocumentHtml) the editor's blocks in short slices while the page is otherwise
 * idle, starting a moment after opening, so the first save after an edit
 * serialises only what the edit touched. While `growing()` says blocks are still
 * to come (a long body opening in runs), it goes on with those as they come.
 * Answers the function that stops it.
 */
export function warmDocumentHtml(editor: Editor, growing: () => boolean = () => false): () => void {
  let index = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const slice = () => {
    timer = null;
    if (editor.isDestroyed) return;
    const { doc } = editor.state;
    const end = performance.now() + WARM_SLICE_MS;
    while (index < doc.childCount && performance.now() < end) requestTextOfBlock(doc.child(index++));
    if (index < doc.childCount) timer = setTimeout(slice, 0);
    else if (growing()) timer = setTimeout(slice, WARM_AGAIN_MS);
  };
  timer = setTimeout(slice, WARM_AFTER_MS);
  return () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
}
