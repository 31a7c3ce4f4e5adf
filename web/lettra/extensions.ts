import { richTextExtensions } from '../editor-kit/richText';

/** The document editor's features: the full rich-text set. */
export const lettraExtensions = () =>
  richTextExtensions({ placeholder: 'Start writing…', images: true, tables: true, taskLists: true });
