// What a Lettra document opens with: its preset and page style, title, first
// content and side-panel record. A decoded file may lack any of them, or hold a
// body the editor cannot show.
import { documentPresets, type DocumentPreset } from '../documents/presets';
import type { Document, LettraMeta } from '../documents/types';

export const UNTITLED_DOCUMENT = 'Untitled document';

export interface Opening {
  preset: string;
  page: DocumentPreset;
  title: string;
  content: string;
  meta: LettraMeta;
  /**
   * The file holds a body the editor cannot show (an object, a number): the
   * editor opens on the starter, and writing that back would destroy it.
   */
  unreadableBody: boolean;
}

const presetEntry = (key: string) => documentPresets.find((p) => p.key === key);

export function openingOf(doc: Document): Opening {
  const preset = doc.preset || 'document';
  const page = presetEntry(preset) ?? presetEntry('document')!;
  const title = doc.title || UNTITLED_DOCUMENT;
  const content = typeof doc.body === 'string' && doc.body ? doc.body : page.starter;
  const meta: LettraMeta = (doc.kind === 'lettra' && doc.meta) || {};
  const unreadableBody = doc.body !== undefined && doc.body !== null && typeof doc.body !== 'string';
  return { preset, page, title, content, meta, unreadableBody };
}
