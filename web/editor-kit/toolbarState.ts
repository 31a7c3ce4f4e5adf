// What the formatting toolbar shows for the editor's current selection, and the
// commands its controls run. Every command gives the focus back to the editor
// first; one whose feature the editor lacks (the note editor has no task lists,
// images or tables) changes nothing.
import type { ChainedCommands, Editor } from '@tiptap/core';
import { isSystemFont } from './fonts/catalogue';
import { offersCommand } from './toolbar/offersCommand';

export type Alignment = 'left' | 'center' | 'right' | 'justify';
export type ParagraphStyle = 'body' | 'h1' | 'h2' | 'h3';

export interface ToolbarState {
  bold: boolean;
  italic: boolean;
  underline: boolean;
  strike: boolean;
  align: Alignment | null;
  bulletList: boolean;
  orderedList: boolean;
  taskList: boolean;
  blockquote: boolean;
  codeBlock: boolean;
  paragraphStyle: ParagraphStyle;
  fontFamily: string;
}

const ALIGNMENTS: readonly Alignment[] = ['left', 'center', 'right', 'justify'];

export function toolbarState(editor: Editor): ToolbarState {
  const is = (name: string, attrs?: Record<string, unknown>) => editor.isActive(name, attrs);
  const level = ([1, 2, 3] as const).find((l) => is('heading', { level: l }));
  const family = editor.getAttributes('textStyle').fontFamily;
  return {
    bold: is('bold'),
    italic: is('italic'),
    underline: is('underline'),
    strike: is('strike'),
    align: ALIGNMENTS.find((a) => editor.isActive({ textAlign: a })) ?? null,
    bulletList: is('bulletList'),
    orderedList: is('orderedList'),
    // A task list the editor keeps but cannot make is no state its button could switch off.
    taskList: is('taskList') && offersCommand(editor, 'toggleTaskList'),
    blockquote: is('blockquote'),
    codeBlock: is('codeBlock'),
    paragraphStyle: level ? (`h${level}` as ParagraphStyle) : 'body',
    fontFamily: typeof family === 'string' ? family : '',
  };
}

/** Runs one command chain on the editor with the focus given back; false when it did not apply. */
export function runOnEditor(editor: Editor | null, build: (chain: ChainedCommands) => ChainedCommands): boolean {
  if (!editor || editor.isDestroyed) return false;
  try {
    return build(editor.chain().focus()).run();
  } catch (err) {
    // A command the editor was built without (the note editor's task lists).
    console.error(err);
    return false;
  }
}

export const toolbarCommands = {
  undo: (e: Editor | null) => runOnEditor(e, (c) => c.undo()),
  redo: (e: Editor | null) => runOnEditor(e, (c) => c.redo()),
  paragraphStyle: (e: Editor | null, style: ParagraphStyle) =>
    runOnEditor(e, (c) => (style === 'body' ? c.setParagraph() : c.setHeading({ level: Number(style[1]) as 1 | 2 | 3 }))),
  // The system entries name no installed font: they unset the family, so the
  // text shows in the page's own face.
  fontFamily: (e: Editor | null, family: string) =>
    runOnEditor(e, (c) => (isSystemFont(family) || family.startsWith('System ') ? c.unsetFontFamily() : c.setFontFamily(family))),
  fontSize: (e: Editor | null, size: string) => runOnEditor(e, (c) => c.setFontSize(size)),
  bold: (e: Editor | null) => runOnEditor(e, (c) => c.toggleBold()),
  italic: (e: Editor | null) => runOnEditor(e, (c) => c.toggleItalic()),
  underline: (e: Editor | null) => runOnEditor(e, (c) => c.toggleUnderline()),
  strike: (e: Editor | null) => runOnEditor(e, (c) => c.toggleStrike()),
  textColour: (e: Editor | null, colour: string) => runOnEditor(e, (c) => c.setColor(colour.toLowerCase())),
  highlight: (e: Editor | null, colour: string) => runOnEditor(e, (c) => c.toggleHighlight({ color: colour })),
  clearHighlight: (e: Editor | null) => runOnEditor(e, (c) => c.unsetHighlight()),
  align: (e: Editor | null, alignment: Alignment) => runOnEditor(e, (c) => c.setTextAlign(alignment)),
  bulletList: (e: Editor | null) => runOnEditor(e, (c) => c.toggleBulletList()),
  orderedList: (e: Editor | null) => runOnEditor(e, (c) => c.toggleOrderedList()),
  taskList: (e: Editor | null) => offersCommand(e, 'toggleTaskList') && runOnEditor(e, (c) => c.toggleTaskList()),
  blockquote: (e: Editor | null) => runOnEditor(e, (c) => c.toggleBlockquote()),
  codeBlock: (e: Editor | null) => runOnEditor(e, (c) => c.toggleCodeBlock()),
  lineHeight: (e: Editor | null, value: string) => runOnEditor(e, (c) => c.setLineHeight(value)),
};
