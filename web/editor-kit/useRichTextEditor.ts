// One rich-text editor for the life of a surface, mounted into the element
// that `hostRef` is given (the page), so the editor's content is the page's
// only child.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { createDocument, Editor, resolveFocusPosition, type AnyExtension } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { EditorState } from '@tiptap/pm/state';
import { handleEditCommands } from '../actions/editCommands';
import { mayTakeMountFocus } from './focus';
import { keepInputOrder } from './inputOrder';
import { documentHtml, escapedDocumentHtml, escapedTwice, keepAsRead, warmDocumentHtml } from './documentHtml';
import { loadDocumentFonts, richTextFamilies } from './fonts/documentFonts';
import { loadRuns, openingRuns, RUN_META, type RunLoader } from './openInRuns';
import { useLatest } from './useLatest';
import { holdRest } from './wholeDocument';
import { wholeSelection, type WholeSelection } from './wholeSelection';

export interface RichTextEditorOptions {
  extensions: () => AnyExtension[];
  /** The HTML the editor opens with; read once. */
  content: string;
  /** Each step that changes the document (typing, formatting, paste, undo); not cursor moves. */
  onChange: (editor: Editor) => void;
  /** Runs just before the editor is destroyed, while its content can still be read. */
  onDestroy?: (editor: Editor) => void;
  /** Where the cursor starts with the focus; false leaves the focus where it is. The end by default. */
  autofocus?: 'end' | false;
}

export function useRichTextEditor(options: RichTextEditorOptions) {
  const [editor, setEditor] = useState<Editor | null>(null);
  const [host, setHost] = useState<HTMLElement | null>(null);
  const latest = useLatest(options);
  // `loader` is there while a long body is still coming in; its doc is the whole one's once it is in.
  const opened = useRef<Opened | null>(null);
  const [loading, setLoading] = useState(false);

  useLayoutEffect(() => {
    if (!host) return undefined;
    const autofocus = latest.current.autofocus ?? 'end';
    // The editor draws the content it is made with once without its node views and
    // again when they come; made empty and given the content after, a long body is
    // drawn once.
    const { content } = latest.current;
    const runs = openingRuns(content);
    const inRuns = runs.length > 1;
    const instance = new Editor({
      element: host,
      extensions: latest.current.extensions(),
      content: '',
      // Ours, not the editor's own: the focus is taken only when nobody else has it (see focus.ts).
      autofocus: false,
      onUpdate: ({ editor: e, transaction }) => {
        if (!transaction.getMeta(RUN_META)) latest.current.onChange(e);
      },
    });
    const doc = createDocument(runs[0], instance.schema);
    if (inRuns) keepAsRead(childrenOf(doc), runs[0], { first: true, last: false });
    instance.view.updateState(
      EditorState.create({
        doc,
        plugins: instance.state.plugins,
        selection: inRuns ? undefined : (resolveFocusPosition(doc, autofocus) ?? undefined),
      }),
    );
    // At once, before any other script runs: a focus decided later could take the keys
    // from an overlay opened meanwhile. A body coming in runs takes it once it is whole.
    if (!inRuns && autofocus && mayTakeMountFocus(host)) instance.view.focus();
    const start: Opened = { editor: instance, doc: instance.state.doc, content, loader: null };
    opened.current = start;
    const stopRuns = inRuns ? openRest(instance, start, runs.slice(1), autofocus, () => setLoading(false)) : () => {};
    // The editor is made here, outside React: the state tells the surface it now exists.
    // eslint-disable-next-line react-hooks/set-state-in-effect -- a subscription's first answer, once per mount
    if (inRuns) setLoading(true);
    setEditor(instance);
    const stopWarming = warmDocumentHtml(instance, () => start.loader?.done === false);
    const stopOrder = keepInputOrder(instance);
    loadDocumentFonts(richTextFamilies(instance.state.doc));
    // The menu's Select all, Undo and Redo act on the editor's own selection and
    // history; Cut, Copy and Paste then go through the editor's clipboard handling.
    const stopEditCommands = handleEditCommands(host, (name) => {
      if (name === 'selectAll') {
        if (start.selectWhole && !start.loader?.done) return (start.selectWhole.request(true), true);
        return instance.chain().focus().selectAll().run();
      }
      if (name === 'undo') return instance.chain().focus().undo().run() || true;
      if (name === 'redo') return instance.chain().focus().redo().run() || true;
      return false;
    });
    return () => {
      stopWarming();
      stopOrder();
      stopEditCommands();
      // The surface's handler as it stands when the editor goes, not as it stood at mount.
      // eslint-disable-next-line react-hooks/exhaustive-deps -- latest holds values, not a node
      latest.current.onDestroy?.(instance);
      stopRuns();
      instance.destroy();
      setEditor(null);
    };
  }, [host, latest]);

  const hostRef = useCallback((element: HTMLElement | null) => setHost(element), []);

  /**
   * The HTML a save writes: the content exactly as it was opened while the
   * document is as it was then (a title edit, or an edit undone), else the
   * editor's HTML. Reading a body in and writing it out again may respell what
   * another program wrote, and nobody asked for that. So of a long body, each run
   * the editor still holds as it parsed it is written as read (see keepAsRead),
   * and while the body is still coming in, the runs not yet in follow as read:
   * a save costs what was edited, not the whole document.
   */
  const htmlOf = useCallback((instance: Editor): string => {
    const start = openedBy(opened.current, instance);
    return start && asOpened(start) ? start.content : documentHtml(instance) + restOf(start);
  }, []);

  /** htmlOf(instance) escaped twice, in pieces (see escapedDocumentHtml). */
  const escapedHtmlOf = useCallback((instance: Editor): string[] => {
    const start = openedBy(opened.current, instance);
    if (start && asOpened(start)) return [escapedTwice(start.content)];
    const parts = escapedDocumentHtml(instance);
    const rest = restOf(start);
    if (rest) parts.push(escapedTwice(rest));
    return parts;
  }, []);

  /** `loading`: a long body is still coming in (see openInRuns). */
  return { editor, hostRef, htmlOf, escapedHtmlOf, loading };
}

type Opened = { editor: Editor; doc: PMNode; content: string; loader: RunLoader | null; selectWhole?: WholeSelection };

function childrenOf(doc: PMNode): PMNode[] {
  const children: PMNode[] = [];
  doc.forEach((node) => void children.push(node));
  return children;
}

const openedBy = (start: Opened | null, instance: Editor): Opened | null => (start?.editor === instance ? start : null);

/** Whether the editor holds what it opened with: unchanged since, or still taking the body in with nothing else changed. */
function asOpened(start: Opened): boolean {
  if (start.loader && !start.loader.done) return !start.loader.changed;
  return start.editor.state.doc.eq(start.doc);
}

/** The HTML of the runs of the body not yet in the editor, as read. */
const restOf = (start: Opened | null): string => start?.loader?.rest() ?? '';

/**
 * Takes in the rest of a body opened in runs. Until it is whole, whatever reads
 * the editor's document whole (wholeDocument's readers, a copy or cut of a selection
 * that reaches the end of what is in) takes in the rest first; select all selects it
 * once it is in (wholeSelection). Answers how to stop.
 */
function openRest(instance: Editor, start: Opened, rest: string[], autofocus: 'end' | false, whole: () => void): () => void {
  const finish = () => start.loader?.finish();
  // A selection that ends before the last block in holds nothing of the rest.
  const finishForClipboard = () => {
    if (instance.state.selection.to >= instance.state.doc.content.size - 1) finish();
  };
  const dom = instance.view.dom;
  const selectWhole = wholeSelection(
    instance,
    () => start.loader?.hurry(),
    finish,
    () => start.loader?.calm(),
  );
  start.selectWhole = selectWhole;
  // Before every other key handler, so that keys held for the whole keep their order.
  const onKey = (event: KeyboardEvent) => {
    if (!selectsAll(event)) return selectWhole.key(event);
    event.preventDefault();
    event.stopImmediatePropagation();
    selectWhole.request(false);
  };
  // Someone already reading or working meanwhile keeps their place when it is whole.
  let used = false;
  const use = () => (used = true);
  const uses = ['wheel', 'mousedown', 'keydown', 'touchstart'] as const;
  dom.addEventListener('keydown', onKey, true);
  dom.addEventListener('copy', finishForClipboard, true);
  dom.addEventListener('cut', finishForClipboard, true);
  for (const name of uses) window.addEventListener(name, use, true);
  const forget = holdRest(instance, finish, () => start.loader?.hurry());
  // `isWhole`: every run is in; otherwise the editor is going with part of the body.
  const stopListening = (isWhole: boolean) => {
    forget(isWhole);
    dom.removeEventListener('keydown', onKey, true);
    dom.removeEventListener('copy', finishForClipboard, true);
    dom.removeEventListener('cut', finishForClipboard, true);
    for (const name of uses) window.removeEventListener(name, use, true);
  };
  const loader = loadRuns(instance, rest, () => {
    stopListening(true);
    // As opened, unless something else changed it meanwhile.
    if (!loader.changed) start.doc = instance.state.doc;
    loadDocumentFonts(richTextFamilies(instance.state.doc));
    // What follows the document (an outline, counts) reads it again now that it is whole.
    instance.emit('update', { editor: instance, transaction: instance.state.tr.setMeta(RUN_META, true) });
    if (autofocus && !used && !loader.changed && !instance.isFocused && mayTakeMountFocus(dom)) instance.commands.focus(autofocus);
    selectWhole.settle();
    whole();
  });
  start.loader = loader;
  return () => {
    stopListening(false);
    selectWhole.stop();
    loader.stop();
  };
}

/**
 * Whether `event` is select all: Mod-a, or, on a layout whose A key gives a letter that is
 * not Latin (Cyrillic, Greek), Mod and that key, found by its code. This engine gives such
 * a key the code "KeyA" and no key code; others give the key code 65, as the keymap reads it.
 */
export function selectsAll(event: Pick<KeyboardEvent, 'key' | 'code' | 'keyCode' | 'ctrlKey' | 'metaKey'>): boolean {
  if (!event.ctrlKey && !event.metaKey) return false;
  const key = event.key.toLowerCase();
  if (key === 'a') return true;
  return [...key].length === 1 && !/[a-z]/.test(key) && (event.code === 'KeyA' || event.keyCode === 65);
}
