// The presentation editor's working state: the deck, the current slide, the
// selection and the presenter, held in a ref that every edit reads and writes
// at once (so several pointer moves between two drawings build on each other),
// and mirrored into React state for drawing. The save cycle writes the deck of
// the ref as it stands when the save runs.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { DocumentKinds } from '../documents/model';
import { exportToFile } from '../documents/exports';
import { newLettraDocument } from '../documents/newDocuments';
import { slidesToHtml, slidesToOutline } from '../documents/deckExports';
import { pickImageDataUrl } from '../host/native';
import type { DeckBody, Document, RavelleDocument } from '../documents/types';
import { loadDocumentFonts } from '../editor-kit/fonts/documentFonts';
import { useSaveCycle } from '../editor-kit/useSaveCycle';
import { exportFailed, useStatusNote } from '../editor-kit/useStatusNote';
import { refuseEdit } from '../editor-kit/refuseEdit';
import { useLatest } from '../editor-kit/useLatest';
import { useStore } from '../editor-kit/store';
import {
  createSlidesOperations,
  createStageOperations,
  selectedElement,
  type SlidesActions,
  type SlidesHost,
  type SlidesState,
} from './actions';
import { openDeck, presetLabel, themeAccent } from './deck';

export const UNTITLED_PRESENTATION = DocumentKinds.ravelle.emptyTitle;

/** Leaves a text box being retyped, so its text is reported before whatever comes next. */
function blurEditingField() {
  const active = document.activeElement;
  if (active instanceof HTMLElement && active.classList.contains('sl-el-edit')) active.blur();
}

export function useSlidesEditor(doc: RavelleDocument, onBack: () => void, onOpenDoc?: (doc: Document) => void) {
  const [state, store] = useStore<SlidesState>(() => ({ deck: openDeck(doc.body), current: 0, selected: null, presenting: null, notesShown: true }));
  // A body that is no deck at all (a text, a number) opens as an empty deck and is
  // not written over at opening: only a real edit replaces it.
  const [unreadableBody] = useState(() => doc.body !== undefined && doc.body !== null && (typeof doc.body !== 'object' || Array.isArray(doc.body)));
  const leaving = useRef(false);

  useEffect(() => {
    loadDocumentFonts(store.get().deck.slides.flatMap((slide) => slide.elements.map((el) => el.font)));
  }, [store]);

  const { cycle, status, title, setTitle: setTitleNow } = useSaveCycle({
    doc,
    untitledTitle: UNTITLED_PRESENTATION,
    extension: DocumentKinds.ravelle.extension,
    noun: DocumentKinds.ravelle.noun,
    watchTitleWithoutPath: false,
    initialTitle: typeof doc.title === 'string' && doc.title ? doc.title : UNTITLED_PRESENTATION,
    rewriteAtOpening: !unreadableBody,
    snapshot: () => ({ body: store.get().deck }),
  });
  const [shownStatus, noteStatus] = useStatusNote(status);
  const titleRef = useLatest(title);
  const latestRef = useLatest({ cycle, onBack, onOpenDoc, noteStatus, setTitleNow });
  const setTitle = useCallback((text: string) => latestRef.current.setTitleNow(text), [latestRef]);

  // Whether the editor can send to Lettra is settled when it opens.
  const [canSend] = useState(onOpenDoc !== undefined);
  // One record for the editor's life: its members read everything through refs.
  // eslint-disable-next-line react-hooks/refs -- the operations keep the host for edits and actions, never calling it while made
  const [{ operations, stage }] = useState(() => {
    const { set } = store;
    const host: SlidesHost = {
      get: store.get,
      set,
      edit: (deck: DeckBody, patch: Partial<SlidesState> = {}) => {
        set({ ...patch, deck });
        latestRef.current.cycle.scheduleSave();
      },
      title: () => titleRef.current,
      back: () => {
        if (leaving.current) return;
        leaving.current = true;
        blurEditingField();
        void latestRef.current.cycle.back(latestRef.current.onBack);
      },
      saveAs: () => {
        blurEditingField();
        void latestRef.current.cycle.saveAs();
      },
      cloudSync: () => latestRef.current.cycle.cloudSync(),
      pickImage: pickImageDataUrl,
      exportOutline: (name, deck) => exportToFile(name, 'txt', 'Text', slidesToOutline(deck)),
      exportFailed: (err) => latestRef.current.noteStatus(exportFailed(err)),
      refuse: refuseEdit,
      sendToLettra: canSend
        ? (name, deck) => latestRef.current.onOpenDoc?.(newLettraDocument(name, slidesToHtml(deck)))
        : undefined,
    };
    return { operations: createSlidesOperations(host), stage: createStageOperations(host) };
  });

  const selectedEl = selectedElement(state);
  const actions: SlidesActions = useMemo(() => ({ ...operations, selectedEl }), [operations, selectedEl]);

  return {
    state,
    actions,
    stage,
    status: shownStatus,
    title,
    setTitle,
    presetLabel: presetLabel(doc.preset),
    themeAccent: themeAccent(state.deck.theme),
  };
}
