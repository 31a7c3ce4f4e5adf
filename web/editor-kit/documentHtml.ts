// The editor's HTML as getHTML() writes it, built from each top-level block's
// HTML. An edit makes new nodes only for the blocks it touches, so a save after
// it serialises those again and reuses the others (a large picture among them).
// A run of a long body that the editor still holds exactly as it parsed it is
// written as it was read instead: a save soon after opening (or at exit) then
// serialises only what was edited, not the whole document in one task.
import type { Editor } from '@tiptap/core';
import { DOMSerializer, Fragment, type Node as PMNode } from '@tiptap/pm/model';

const blockHtml = new WeakMap<PMNode, string>();

/** A run of a body as it was read, and the blocks the editor parsed it into. */
interface AsRead {
  readonly blocks: readonly PMNode[];
  readonly html: string;
  readonly first: boolean;
  readonly last: boolean;
  request?: string;
}
// Keyed by the run's first block.
const runsAsRead = new WeakMap<PMNode, AsRead>();

/**
 * Remembers that `blocks`, one after another, are what the editor parsed `html` into.
 * `html` must be a run of the body cut where parsing it alone gives what parsing the
 * whole gives (see htmlBlocks): wherever the document still holds these very blocks
 * in this order, `html` is written for them. The body's first run begins as a body
 * begins, and its last may end with elements left open, so those two are written as
 * read only where they stand first or last.
 */
export function keepAsRead(blocks: readonly PMNode[], html: string, place: { first: boolean; last: boolean }): void {
  if (blocks.length > 0) runsAsRead.set(blocks[0], { blocks, html, first: place.first, last: place.last });
}

type Piece = PMNode | AsRead;
const isAsRead = (piece: Piece): piece is AsRead => 'html' in piece;
const piecesOfDoc = new WeakMap<PMNode, Piece[]>();

/** `doc`'s top-level blocks, with each run it still holds as read in one piece. */
function piecesOf(doc: PMNode): Piece[] {
  let pieces = piecesOfDoc.get(doc);
  if (pieces) return pieces;
  pieces = [];
  const count = doc.childCount;
  for (let i = 0; i < count; ) {
    const node = doc.child(i);
    const run = runsAsRead.get(node);
    const end = i + (run?.blocks.length ?? 0);
    // Nodes never change, so the same nodes in the same order are still what the run reads as.
    if (
      run &&
      end <= count &&
      (!run.first || i === 0) &&
      (!run.last || end === count) &&
      run.blocks.every((block, j) => doc.child(i + j) === block)
    ) {
      pieces.push(run);
      i += run.blocks.length;
    } else {
      pieces.push(node);
      i++;
    }
  }
  piecesOfDoc.set(doc, pieces);
  return pieces;
}

const blocksOf = (pieces: readonly Piece[]) => pieces.filter((piece): piece is PMNode => !isAsRead(piece));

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
function fillBlockHtml(blocks: readonly PMNode[]): void {
  const missing = blocks.filter((node) => !blockHtml.has(node));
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
  const pieces = piecesOf(editor.state.doc);
  fillBlockHtml(blocksOf(pieces));
  // Added up rather than joined: the engine then keeps the blocks' texts and copies
  // them into one only if the whole is read, which a save through
  // escapedDocumentHtml never does, so a large picture is not copied each save.
  let html = '';
  for (const piece of pieces) html += isAsRead(piece) ? piece.html : htmlOfBlock(piece);
  return html;
}

/** JSON's escaping of a string's text, without the quotes. */
const escaped = (text: string) => JSON.stringify(text).slice(1, -1);

/**
 * `text` as it stands inside a bridge request that carries a file holding it as a
 * JSON string: escaped for the file, and that escaped again for the request.
 */
export const escapedTwice = (text: string) => escaped(escaped(text));

// Nothing to escape (no quote in it): the same text, held once.
function requestText(html: string): string {
  const text = escapedTwice(html);
  return text.length === html.length ? html : text;
}

const blockRequestText = new WeakMap<PMNode, string>();

function requestTextOfBlock(node: PMNode): string {
  let text = blockRequestText.get(node);
  if (text === undefined) {
    text = requestText(htmlOfBlock(node));
    blockRequestText.set(node, text);
  }
  return text;
}

const requestTextOf = (piece: Piece): string => (isAsRead(piece) ? (piece.request ??= requestText(piece.html)) : requestTextOfBlock(piece));

const hasRequestText = (piece: Piece): boolean => (isAsRead(piece) ? piece.request !== undefined : blockRequestText.has(piece));

/**
 * documentHtml(editor) escaped twice (see escapedTwice), one piece a block or run
 * as read: joined, they are escapedTwice(documentHtml(editor)). Each piece is kept,
 * so a save after an edit escapes only the blocks it touched.
 */
export function escapedDocumentHtml(editor: Editor): string[] {
  const pieces = piecesOf(editor.state.doc);
  fillBlockHtml(blocksOf(pieces));
  return pieces.map(requestTextOf);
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
  const missing = piecesOf(editor.state.doc).filter((piece) => !hasRequestText(piece));
  let run = ONE_PASS_FROM;
  let at = 0;
  while (at < missing.length) {
    const end = performance.now() + READY_SLICE_MS;
    while (at < missing.length && performance.now() < end) {
      const blocks = missing.slice(at, at + run);
      const started = performance.now();
      fillInOnePass(blocksOf(blocks).filter((node) => !blockHtml.has(node)));
      blocks.forEach(requestTextOf);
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
    const pieces = piecesOf(editor.state.doc);
    const end = performance.now() + WARM_SLICE_MS;
    while (index < pieces.length && performance.now() < end) requestTextOf(pieces[index++]);
    if (index < pieces.length) timer = setTimeout(slice, 0);
    else if (growing()) timer = setTimeout(slice, WARM_AGAIN_MS);
  };
  timer = setTimeout(slice, WARM_AFTER_MS);
  return () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
}
