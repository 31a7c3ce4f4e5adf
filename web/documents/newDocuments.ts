// The documents one app makes for another: a conversion opens as a new, unsaved document.
import { newDocumentId } from './ids';
import type { DeckBody, LettraDocument, RavelleDocument } from './types';

/** A new, unsaved Lettra document holding `html`. */
export function newLettraDocument(title: string, html: string): LettraDocument {
  // No `meta`: the editor starts an empty side-panel record for a document without one.
  return {
    id: newDocumentId(),
    kind: 'lettra',
    preset: 'document',
    title,
    updated: Date.now(),
    path: null,
    cloud: false,
    body: html,
  } as LettraDocument;
}

/** A new, unsaved Ravelle document holding `deck`. */
export function newRavelleDocument(title: string, deck: DeckBody): RavelleDocument {
  return {
    id: newDocumentId(),
    kind: 'ravelle',
    preset: 'presentation',
    title,
    updated: Date.now(),
    path: null,
    cloud: false,
    body: deck,
  };
}
