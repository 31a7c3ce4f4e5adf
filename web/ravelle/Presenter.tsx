// The presenter: the slide large on a black ground over the whole window, the
// speaker notes and a small control bar. It draws from the editor's working
// deck and keeps its two values in the editor's state.
import { useEffect, useEffectEvent, useRef } from 'react';
import type { Slide } from '../documents/types';
import { presenterKey, type PresenterOp } from './presenter';
import { SlideCanvas } from './SlideCanvas';
import './Presenter.css';

export interface PresenterProps {
  slides: readonly Slide[];
  index: number;
  notesShown: boolean;
  onOp: (op: PresenterOp) => void;
}

export function Presenter({ slides, index, notesShown, onOp }: PresenterProps) {
  const ground = useRef<HTMLDivElement | null>(null);
  const run = useEffectEvent(onOp);

  useEffect(() => {
    // Nothing keeps the keyboard focus while presenting, so Space never types into the deck.
    const focused = document.activeElement;
    if (focused instanceof HTMLElement && focused !== document.body) focused.blur();
    const onKey = (e: KeyboardEvent) => {
      // A presenter in a hidden tab is not drawn: the keys belong to the tab in front.
      if (!ground.current || ground.current.getClientRects().length === 0) return;
      if (e.ctrlKey || e.metaKey || e.altKey) return;
      const op = presenterKey(e.key);
      if (!op) return;
      e.preventDefault();
      e.stopPropagation();
      run(op);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  const slide = slides[index];
  const notes = typeof slide.notes === 'string' ? slide.notes : '';
  const keep = (e: { stopPropagation(): void }) => e.stopPropagation();
  return (
    <div ref={ground} className="sl-present" onClick={() => onOp('close')}>
      <SlideCanvas slide={slide} w={960} />
      {notesShown && notes !== '' && (
        <div className="sl-present-notes" onClick={keep}>
          <span className="sl-present-notes-label">Notes</span>
          <p>{notes}</p>
        </div>
      )}
      <div className="sl-present-bar" onClick={keep}>
        <button type="button" onClick={() => onOp('previous')}>
          ‹
        </button>
        <span className="sl-present-count">{`${index + 1} / ${slides.length}`}</span>
        <button type="button" onClick={() => onOp('next')}>
          ›
        </button>
        <button
          type="button"
          className={notesShown ? 'is-on' : undefined}
          title="Toggle speaker notes"
          onClick={() => onOp('toggleNotes')}
        >
          Notes
        </button>
        <button type="button" onClick={() => onOp('close')}>
          Esc
        </button>
      </div>
    </div>
  );
}
