// One slide drawn at a pixel width: the rail's thumbnails, the editable stage
// and the presenter all draw through this. The canvas owns no deck state; it
// reports what the user does and draws the slide it is handed. Its own state is
// the text box being retyped and, outside the drawn state, the drag under way.
import { memo, useEffect, useEffectEvent, useLayoutEffect, useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent } from 'react';
import type { Slide, SlideElement } from '../documents/types';
import { safeColour } from '../editor-kit/cssValues';
import { inkOn } from '../editor-kit/readableInk';
import { useLatest } from '../editor-kit/useLatest';
import {
  elementFontFamily,
  elementKind,
  isDrawableImageSource,
  movedTo,
  resizedTo,
  SHAPE_DEFAULT_H,
  shapeDrawing,
  shapePaint,
  slideHeight,
  slideScale,
  startHeight,
  type DragStart,
} from './geometry';
import './SlideCanvas.css';

export interface SlideCanvasProps {
  slide: Slide;
  w: number;
  editable?: boolean;
  selId?: string | null;
  onSelect?: (id: string | null) => void;
  onEditEl?: (id: string, text: string) => void;
  onMoveEl?: (id: string, x: number, y: number) => void;
  onResizeEl?: (id: string, w: number, h: number) => void;
}

interface Drag {
  pointerId: number;
  id: string;
  mode: 'move' | 'resize';
  start: DragStart;
  moved: boolean;
}

/** How far the resize handle reaches past its box's corner: half its size. */
const HANDLE_OVERHANG = 7;

/**
 * Keeps the handle whole inside the slide: the slide cuts off what passes its edges, so a handle
 * at an element touching the right or bottom edge would be a sliver, or gone, there.
 */
function placeHandle(handle: HTMLElement | null): void {
  const box = handle?.parentElement;
  const slide = box?.offsetParent as HTMLElement | null | undefined;
  if (!handle || !box || !slide || slide.clientWidth === 0) return;
  const dx = Math.max(0, box.offsetLeft + box.offsetWidth + HANDLE_OVERHANG - slide.clientWidth);
  const dy = Math.max(0, box.offsetTop + box.offsetHeight + HANDLE_OVERHANG - slide.clientHeight);
  handle.style.transform = dx || dy ? `translate(${-dx}px, ${-dy}px)` : '';
}

// While an element is dragged nothing on the page is selected, even as the pointer runs over
// the ribbon or the rail: the engine asks `selectstart` before a drag extends a selection, and
// is told no for the drag's length. (A class on the root would restyle the whole page at every
// press.) A release anywhere ends it too, should the pointer capture have failed.
const noSelect = (e: Event) => e.preventDefault();
const released = () => pageSelection(false);
function pageSelection(off: boolean): void {
  for (const [type, handler] of [['selectstart', noSelect], ['pointerup', released], ['pointercancel', released]] as const) {
    if (off) window.addEventListener(type, handler, true);
    else window.removeEventListener(type, handler, true);
  }
}

const pct = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? `${v}%` : undefined);

function boxStyle(el: SlideElement): CSSProperties {
  return { left: pct(el.x), top: pct(el.y), width: pct(el.w) };
}

/**
 * A text box without a colour takes the theme's ink, unless the slide sets its own background:
 * the theme's ink is not made for that (light ink on a white slide in the dark theme).
 */
function textStyle(el: SlideElement, scale: number, ground: string | null): CSSProperties {
  const size = typeof el.size === 'number' && Number.isFinite(el.size) ? el.size * scale : undefined;
  return {
    ...boxStyle(el),
    fontSize: size === undefined ? undefined : `${size}px`,
    fontWeight: typeof el.weight === 'number' ? el.weight : undefined,
    fontStyle: el.italic === true ? 'italic' : 'normal',
    color: safeColour(el.color) ?? (ground && inkOn(ground)) ?? 'var(--ink)',
    textAlign: el.align === 'center' || el.align === 'right' ? el.align : 'left',
    whiteSpace: 'pre-wrap',
    lineHeight: 1.25,
    fontFamily: elementFontFamily(typeof el.font === 'string' ? el.font : undefined),
  };
}

function ShapeSvg({ el }: { el: SlideElement }) {
  const { fill, stroke, strokeWidth: s } = shapePaint(el);
  const d = shapeDrawing(el.shape, s);
  const f = safeColour(fill) ?? 'transparent';
  const k = safeColour(stroke) ?? '#16161a';
  return (
    <svg viewBox="0 0 100 100" preserveAspectRatio="none" className="sl-shape" aria-hidden="true">
      {d?.kind === 'rect' && (
        <rect x={d.x} y={d.y} width={d.width} height={d.height} rx={d.rx} fill={f} stroke={k} strokeWidth={s} />
      )}
      {d?.kind === 'ellipse' && <ellipse cx={d.cx} cy={d.cy} rx={d.r} ry={d.r} fill={f} stroke={k} strokeWidth={s} />}
      {d?.kind === 'line' && (
        <line x1={d.x1} y1={d.y1} x2={d.x2} y2={d.y2} stroke={k} strokeWidth={s} strokeLinecap="round" />
      )}
      {d?.kind === 'arrow' && (
        <>
          <line x1={d.x1} y1={d.y1} x2={d.x2} y2={d.y2} stroke={k} strokeWidth={s} strokeLinecap="round" />
          <polygon points={d.head.map((p) => p.join(',')).join(' ')} fill={k} />
        </>
      )}
    </svg>
  );
}

function SlideCanvasImpl({ slide, w, editable = false, selId = null, onSelect, onEditEl, onMoveEl, onResizeEl }: SlideCanvasProps) {
  const [editing, setEditing] = useState<string | null>(null);
  const drag = useRef<Drag | null>(null);
  const draft = useRef<{ id: string; text: string } | null>(null);
  const field = useRef<HTMLTextAreaElement | null>(null);
  const reportRef = useLatest({ onEditEl, onMoveEl, onResizeEl });

  const height = slideHeight(w);
  const scale = slideScale(w);

  // The text being retyped is reported once, when the field loses the focus or
  // the canvas goes away with the field still open.
  const commit = () => {
    const d = draft.current;
    if (!d) return;
    draft.current = null;
    setEditing(null);
    reportRef.current.onEditEl?.(d.id, d.text);
  };
  const commitAway = useEffectEvent(() => commit());
  useEffect(() => () => commitAway(), []);

  useEffect(() => {
    if (editing) field.current?.focus();
  }, [editing]);

  const handleRef = useRef<HTMLSpanElement | null>(null);
  useLayoutEffect(() => placeHandle(handleRef.current));

  // A canvas that goes away in the middle of a drag gives the page its selection back.
  useEffect(
    () => () => {
      if (drag.current) pageSelection(false);
    },
    [],
  );

  const startDrag = (e: ReactPointerEvent, el: SlideElement, mode: Drag['mode']) => {
    if (drag.current) return;
    const start: DragStart = { px: e.clientX, py: e.clientY, x: el.x, y: el.y };
    if (mode === 'resize') {
      start.w = typeof el.w === 'number' ? el.w : undefined;
      start.h = startHeight(el);
    }
    drag.current = { pointerId: e.pointerId, id: el.id, mode, start, moved: false };
    pageSelection(true);
    try {
      (e.currentTarget as Element).setPointerCapture(e.pointerId);
    } catch {
      // Without capture the drag still follows the pointer while it stays over the canvas.
    }
  };

  const pressElement = (e: ReactPointerEvent, el: SlideElement) => {
    if (!editable) return;
    onSelect?.(el.id);
    startDrag(e, el, 'move');
  };

  const pressHandle = (e: ReactPointerEvent, el: SlideElement) => {
    e.stopPropagation();
    startDrag(e, el, 'resize');
  };

  const onPointerMove = (e: ReactPointerEvent) => {
    const d = drag.current;
    if (!d || e.pointerId !== d.pointerId) return;
    if (!d.moved && e.clientX === d.start.px && e.clientY === d.start.py) return;
    d.moved = true;
    if (d.mode === 'move') {
      const { x, y } = movedTo(d.start, e.clientX, e.clientY, w);
      reportRef.current.onMoveEl?.(d.id, x, y);
    } else {
      const size = resizedTo(d.start, e.clientX, e.clientY, w);
      if (size) reportRef.current.onResizeEl?.(d.id, size.w, size.h);
    }
  };

  const endDrag = (e: ReactPointerEvent) => {
    if (drag.current && e.pointerId === drag.current.pointerId) {
      drag.current = null;
      pageSelection(false);
    }
  };

  const elements = Array.isArray(slide.elements) ? slide.elements : [];
  const ground = safeColour(slide.bg);
  const canvasStyle: CSSProperties = { width: w, height, backgroundColor: ground ?? undefined };

  return (
    <div
      className="sl-canvas"
      style={canvasStyle}
      onPointerMove={editable ? onPointerMove : undefined}
      onPointerUp={editable ? endDrag : undefined}
      onPointerCancel={editable ? endDrag : undefined}
      onLostPointerCapture={editable ? endDrag : undefined}
      onMouseDown={
        editable
          ? (e) => {
              if (e.target === e.currentTarget) onSelect?.(null);
            }
          : undefined
      }
    >
      {elements.map((el) => {
        if (!el || typeof el !== 'object') return null;
        const sel = editable && el.id === selId;
        const kind = elementKind(el);
        const handle = editable && sel && (
          <span ref={handleRef} className="sl-resize" onPointerDown={(e) => pressHandle(e, el)} />
        );
        if (kind === 'image' && isDrawableImageSource(el.src!)) {
          const h = typeof el.h === 'number' && el.h !== 0 ? pct(el.h) : 'auto';
          return (
            <div key={el.id} className={sel ? 'sl-el-wrap is-sel' : 'sl-el-wrap'} style={{ ...boxStyle(el), height: h }}>
              <img
                className={editable ? 'sl-img is-editable' : 'sl-img'}
                src={el.src}
                alt=""
                draggable={false}
                onPointerDown={(e) => pressElement(e, el)}
                onLoad={sel ? () => placeHandle(handleRef.current) : undefined}
              />
              {handle}
            </div>
          );
        }
        if (kind === 'shape') {
          return (
            <div
              key={el.id}
              className={sel ? 'sl-el-wrap is-sel' : 'sl-el-wrap'}
              style={{ ...boxStyle(el), height: pct(typeof el.h === 'number' ? el.h : SHAPE_DEFAULT_H) }}
              onPointerDown={(e) => pressElement(e, el)}
            >
              <ShapeSvg el={el} />
              {handle}
            </div>
          );
        }
        if (editable && editing === el.id) {
          return (
            <textarea
              key={el.id}
              ref={field}
              className="sl-el sl-el-edit"
              style={textStyle(el, scale, ground)}
              defaultValue={typeof el.text === 'string' ? el.text : ''}
              spellCheck={false}
              onChange={(e) => {
                draft.current = { id: el.id, text: e.target.value };
              }}
              onBlur={commit}
            />
          );
        }
        const cls = ['sl-el', editable && 'is-editable', sel && 'is-sel'].filter(Boolean).join(' ');
        return (
          <div
            key={el.id}
            className={cls}
            style={textStyle(el, scale, ground)}
            onPointerDown={(e) => pressElement(e, el)}
            onDoubleClick={
              editable
                ? () => {
                    // A drag record left by the double click's presses is not a drag.
                    if (drag.current) pageSelection(false);
                    drag.current = null;
                    draft.current = { id: el.id, text: typeof el.text === 'string' ? el.text : '' };
                    setEditing(el.id);
                  }
                : undefined
            }
          >
            {typeof el.text === 'string' ? el.text : ''}
          </div>
        );
      })}
    </div>
  );
}

/** Redraws only when its slide, width, selection or callbacks change, so the rail's untouched thumbnails stay as they are. */
export const SlideCanvas = memo(SlideCanvasImpl);
