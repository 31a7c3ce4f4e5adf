import { richTextExtensions } from '../editor-kit/richText';

/**
 * The notes screen's inline editor: it offers text structure, links and
 * highlights; styles, images, tables and task lists in a note are kept, not made.
 */
export const inlineNoteExtensions = () =>
  richTextExtensions({ placeholder: 'Write a note…', images: false, tables: false, taskLists: false, styling: false });

/** The single-note editor: the document editor's features; images, tables and task lists are kept, not made. */
export const noteEditorExtensions = () =>
  richTextExtensions({ placeholder: 'Write a note…', images: false, tables: false, taskLists: false });
