// New documents made from an app home's presets and templates.
import { documentPresets, newSheetBody, newSlidesBody } from '../documents/presets';
import { newDocumentId } from '../documents/ids';
import type { Document } from '../documents/types';
import type { AppSlug } from '../catalogue/catalogue';

/** A fresh, unsaved document of the app's kind, or null for an app without presets. */
export function createDocument(app: AppSlug, presetKey: string, template: boolean, now: number = Date.now()): Document | null {
  const common = { id: newDocumentId() };
  switch (app) {
    case 'lettra': {
      const preset = documentPresets.find((p) => p.key === presetKey) ?? documentPresets.find((p) => p.key === 'document');
      const body = preset ? (template ? preset.template : preset.starter) : '<p></p>';
      return { ...common, kind: 'lettra', preset: presetKey, title: 'Untitled document', updated: now, path: null, cloud: false, body, meta: {} };
    }
    case 'tallix':
      return {
        ...common,
        kind: 'tallix',
        preset: presetKey,
        title: 'Untitled spreadsheet',
        updated: now,
        path: null,
        cloud: false,
        body: newSheetBody(presetKey, template),
      };
    case 'ravelle':
      return {
        ...common,
        kind: 'ravelle',
        preset: presetKey,
        title: 'Untitled presentation',
        updated: now,
        path: null,
        cloud: false,
        body: newSlidesBody(presetKey, template),
      };
    default:
      return null;
  }
}
