// The column of slide thumbnails: each a read-only canvas 150 px wide that
// redraws only when its own slide changes.
import { memo } from 'react';
import type { Slide } from '../documents/types';
import { SlideCanvas } from './SlideCanvas';

const Thumb = memo(function Thumb({
  slide,
  index,
  isCur,
  onPick,
}: {
  slide: Slide;
  index: number;
  isCur: boolean;
  onPick: (index: number) => void;
}) {
  return (
    <div
      className={isCur ? 'sl-thumb is-cur' : 'sl-thumb'}
      role="button"
      tabIndex={-1}
      aria-label={`Slide ${index + 1}`}
      onClick={() => onPick(index)}
    >
      <span className="sl-thumb-n">{index + 1}</span>
      <div className="sl-thumb-c">
        <SlideCanvas slide={slide} w={150} />
      </div>
    </div>
  );
});

export interface SlideRailProps {
  slides: readonly Slide[];
  current: number;
  onPick: (index: number) => void;
  onAddSlide: () => void;
}

export const SlideRail = memo(function SlideRail({ slides, current, onPick, onAddSlide }: SlideRailProps) {
  return (
    <div className="sl-rail">
      {slides.map((slide, i) => (
        <Thumb key={slide.id} slide={slide} index={i} isCur={i === current} onPick={onPick} />
      ))}
      <button type="button" className="sl-addslide" onClick={onAddSlide}>
        + Slide
      </button>
    </div>
  );
});
