// The stage: its tools row and slide counter, the editable slide, the hint and
// the speaker notes of the current slide.
import { memo, useMemo } from 'react';
import type { Slide } from '../documents/types';
import type { SlidesOperations } from './actions';
import { SlideCanvas, type SlideCanvasProps } from './SlideCanvas';

type CanvasCallbacks = Required<Pick<SlideCanvasProps, 'onSelect' | 'onEditEl' | 'onMoveEl' | 'onResizeEl'>>;

export interface StageProps {
  slide: Slide | undefined;
  current: number;
  count: number;
  selected: string | null;
  actions: Pick<SlidesOperations, 'addSlide' | 'dupSlide' | 'moveSlide' | 'delSlide'>;
  canvasFor: (slideId: string) => CanvasCallbacks;
  onNotes: (text: string) => void;
}

export const Stage = memo(function Stage({ slide, current, count, selected, actions, canvasFor, onNotes }: StageProps) {
  const slideId = slide?.id;
  // One set of callbacks per slide, so the canvas keeps its own drawing between edits of other state.
  const callbacks = useMemo(() => (slideId === undefined ? null : canvasFor(slideId)), [canvasFor, slideId]);
  return (
    <div className="sl-stage">
      <div className="sl-stage-tools">
        <button type="button" className="ed-action sm" onClick={actions.addSlide}>
          + Slide
        </button>
        <button type="button" className="ed-action sm" onClick={actions.dupSlide}>
          Duplicate
        </button>
        <button type="button" className="ed-action sm" disabled={current === 0} onClick={() => actions.moveSlide(-1)}>
          ↑
        </button>
        <button type="button" className="ed-action sm" disabled={current >= count - 1} onClick={() => actions.moveSlide(1)}>
          ↓
        </button>
        <button type="button" className="ed-action sm" disabled={count <= 1} onClick={actions.delSlide}>
          Delete
        </button>
        <span className="ed-status sl-counter">{`Slide ${current + 1} of ${count}`}</span>
      </div>
      {slide && callbacks && (
        // Keyed by slide: a text box still being retyped reports to the slide it belongs to.
        <SlideCanvas key={slide.id} slide={slide} w={760} editable selId={selected} {...callbacks} />
      )}
      <div className="sl-hint">Double-click text to edit · drag to move · ＋ Text to add</div>
      <div className="sl-notes-wrap">
        <div className="sl-notes-label">Speaker notes</div>
        <textarea
          className="sl-notes"
          aria-label="Speaker notes"
          placeholder="Notes for this slide — visible in presenter view, hidden from your audience."
          value={typeof slide?.notes === 'string' ? slide.notes : ''}
          onChange={(e) => onNotes(e.target.value)}
        />
      </div>
    </div>
  );
});
