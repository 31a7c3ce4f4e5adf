import { richTextExtensions } from '../editor-kit/richText';

/** The notes screen's inline editor: text structure, links and highlights, no styling, images, tables or task lists. */
export const inlineNoteExtensions = () =>
  richTextExtensions({ placeholder: 'Write a note…', images: false, tables: false, taskLists: false, styling: false });

/** The single-note editor: the document editor's features without images, tables and task lists. */
export const noteEditorExtensions = () =>
  richTextExtensions({ placeholder: 'Write a note…', images: false, tables: false, taskLists: false });
