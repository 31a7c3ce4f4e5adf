// The surface that edits one Ravelle deck in a tab: the controls on top, the
// slide rail and the stage below.
import type { Document, RavelleDocument } from '../documents';
import { ActionsRow } from './ActionsRow';
import { currentIndex } from './deck';
import { SlideRail } from './SlideRail';
import { Stage } from './Stage';
import { useSlidesEditor } from './useSlidesEditor';
import '../editor-kit/editor.css';
import './SlidesEditor.css';

export interface SlidesEditorProps {
  doc: RavelleDocument;
  onBack: () => void;
  onOpenDoc?: (doc: Document) => void;
}

export function SlidesEditor({ doc, onBack, onOpenDoc }: SlidesEditorProps) {
  const { state, actions, stage, status, title, setTitle } = useSlidesEditor(doc, onBack, onOpenDoc);
  const { deck, selected } = state;
  const cur = currentIndex(deck, state.current);
  const slide = deck.slides[cur];
  return (
    <div className="editor sl-editor">
      <ActionsRow
        title={title}
        onTitleChange={setTitle}
        status={status}
        theme={deck.theme}
        cur={cur}
        count={deck.slides.length}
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
    </div>
  );
}
