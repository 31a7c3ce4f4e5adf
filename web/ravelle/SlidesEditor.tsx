// The surface that edits one Ravelle deck in a tab: the controls on top, the
// slide rail and the stage below.
import { useEffect, useEffectEvent, useRef } from 'react';
import type { Document, RavelleDocument } from '../documents/types';
import { currentIndex } from './deck';
import { Presenter } from './Presenter';
import { PresentationRibbon } from './PresentationRibbon';
import { SlideRail } from './SlideRail';
import { Stage } from './Stage';
import { useSlidesEditor } from './useSlidesEditor';
import '../editor-kit/editor.css';
import './SlidesEditor.css';

function isTextField(el: Element | null): boolean {
  if (!(el instanceof HTMLElement)) return false;
  if (el.isContentEditable || el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement) return true;
  return el instanceof HTMLInputElement && !['button', 'checkbox', 'color', 'radio', 'range', 'reset', 'submit'].includes(el.type);
}

export interface SlidesEditorProps {
  doc: RavelleDocument;
  onBack: () => void;
  onOpenDoc?: (doc: Document) => void;
}

export function SlidesEditor({ doc, onBack, onOpenDoc }: SlidesEditorProps) {
  const { state, actions, stage, status, title, setTitle, presetLabel, themeAccent } = useSlidesEditor(doc, onBack, onOpenDoc);
  const { deck, selected } = state;
  const cur = currentIndex(deck, state.current);
  const slide = deck.slides[cur];
  const shown = state.presenting === null ? undefined : deck.slides[state.presenting];
  const root = useRef<HTMLDivElement | null>(null);

  // Delete or Backspace removes the selected element, unless a text field has the
  // keys; only the editor of the tab in front listens.
  const onDeleteKey = useEffectEvent((e: KeyboardEvent) => {
    if (e.key !== 'Delete' && e.key !== 'Backspace') return;
    if (e.ctrlKey || e.metaKey || e.altKey || e.defaultPrevented) return;
    if (!root.current || root.current.getClientRects().length === 0) return;
    if (isTextField(document.activeElement) || root.current.querySelector('.sl-present')) return;
    if (!actions.selectedEl) return;
    e.preventDefault();
    actions.delEl();
  });
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => onDeleteKey(e);
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
  return (
    <div ref={root} className="editor sl-editor">
      <PresentationRibbon
        title={title}
        onTitleChange={setTitle}
        presetLabel={presetLabel}
        themeAccent={themeAccent}
        status={status}
        body={deck}
        cur={cur}
        slide={slide}
        actions={actions}
      />
      <div className="sl-body">
        <SlideRail slides={deck.slides} current={cur} onPick={stage.goTo} onAddSlide={actions.addSlide} />
        <Stage
          slide={slide}
          current={cur}
          count={deck.slides.length}
          selected={selected}
          actions={actions}
          canvasFor={stage.canvasFor}
          onNotes={stage.setNotes}
        />
      </div>
      {shown && state.presenting !== null && (
        <Presenter slides={deck.slides} index={state.presenting} notesShown={state.notesShown} onOp={stage.presenter} />
      )}
    </div>
  );
}
