// What a Lettra document opens with: its preset and page style, title, first
// content and side-panel record. A file is taken as it stands, so every member
// is checked before it is used.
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
  const raw = doc as unknown as Record<string, unknown>;
  const preset = typeof raw.preset === 'string' && raw.preset ? raw.preset : 'document';
  const page = presetEntry(preset) ?? presetEntry('document')!;
  const title = typeof raw.title === 'string' && raw.title ? raw.title : UNTITLED_DOCUMENT;
  const content = typeof raw.body === 'string' && raw.body ? raw.body : page.starter;
  const meta = raw.meta && typeof raw.meta === 'object' && !Array.isArray(raw.meta) ? (raw.meta as LettraMeta) : {};
  const unreadableBody = raw.body !== undefined && raw.body !== null && typeof raw.body !== 'string';
  return { preset, page, title, content, meta, unreadableBody };
}
