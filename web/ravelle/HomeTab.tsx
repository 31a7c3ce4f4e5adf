// The Home tab: slides, the selected element's font, format and colour, and a
// selected shape's fill and outline.
import type { Slide } from '../documents/types';
import { FontPicker } from '../editor-kit/fonts';
import type { SlidesActions } from './actions';
import { slideColours } from './colours';
import { RibbonButton, RibbonGroup, RibbonSeparator, RibbonSwatch as Swatch } from '../editor-kit/ribbon/Ribbon';
import { AlignCentreIcon as CentreIcon, AlignLeftIcon as LeftIcon, AlignRightIcon as RightIcon, BoldIcon, ItalicIcon } from '../editor-kit/ribbon/icons';
import { DeleteIcon, DownIcon, DuplicateIcon, NewIcon, UpIcon } from './icons';
import './ribbon.css';

/** The stroke width a shape is drawn with: its own, or 2. */
export const strokeWidthOf = (w: unknown) => (typeof w === 'number' && Number.isFinite(w) ? w : 2);

export interface HomeTabProps {
  slides: readonly Slide[];
  cur: number;
  actions: SlidesActions;
}

export function HomeTab({ slides, cur, actions: a }: HomeTabProps) {
  const el = a.selectedEl;
  const none = !el;
  const shape = el?.type === 'shape';
  const width = strokeWidthOf(el?.strokeWidth);
  return (
    <>
      <RibbonGroup label="Slide">
        <RibbonButton icon={<NewIcon />} label="New" onClick={a.addSlide} />
        <RibbonButton icon={<DuplicateIcon />} label="Duplicate" onClick={a.dupSlide} />
        <RibbonButton icon={<DeleteIcon />} label="Delete" onClick={a.delSlide} disabled={slides.length <= 1} />
        <RibbonButton icon={<UpIcon />} label="Up" onClick={() => a.moveSlide(-1)} disabled={cur === 0} />
        <RibbonButton icon={<DownIcon />} label="Down" onClick={() => a.moveSlide(1)} disabled={cur >= slides.length - 1} />
      </RibbonGroup>
      <RibbonGroup label="Font" disabled={none}>
        <FontPicker value={(typeof el?.font === 'string' && el.font) || 'System UI'} onChange={a.setFont} />
        <RibbonSeparator />
        <RibbonButton label="A−" tooltip="Smaller text" onClick={() => a.bumpSize(-4)} disabled={none} />
        <RibbonButton label="A+" tooltip="Bigger text" onClick={() => a.bumpSize(4)} disabled={none} />
      </RibbonGroup>
      <RibbonGroup label="Format" disabled={none}>
        <RibbonButton icon={<BoldIcon />} tooltip="Bold" onClick={a.toggleBold} active={!!el && el.weight >= 700} disabled={none} />
        <RibbonButton icon={<ItalicIcon />} tooltip="Italic" onClick={a.toggleItalic} active={el?.italic === true} disabled={none} />
        <RibbonSeparator />
        <RibbonButton icon={<LeftIcon />} tooltip="Align left" onClick={() => a.setAlign('left')} active={el?.align === 'left'} disabled={none} />
        <RibbonButton icon={<CentreIcon />} tooltip="Align centre" onClick={() => a.setAlign('center')} active={el?.align === 'center'} disabled={none} />
        <RibbonButton icon={<RightIcon />} tooltip="Align right" onClick={() => a.setAlign('right')} active={el?.align === 'right'} disabled={none} />
      </RibbonGroup>
      <RibbonGroup label="Colour" disabled={none}>
        <div className="rb-swatches">
          {slideColours.map((c) => (
            <Swatch key={c} colour={c} onPick={() => a.setColor(c)} disabled={none} />
          ))}
        </div>
      </RibbonGroup>
      {shape && (
        <RibbonGroup label="Shape fill">
          <div className="rb-swatches">
            <Swatch colour="" tooltip="No fill" onPick={() => a.setShapeFill('transparent')} />
            {slideColours.map((c) => (
              <Swatch key={c} colour={c} onPick={() => a.setShapeFill(`${c}40`)} />
            ))}
          </div>
        </RibbonGroup>
      )}
      {shape && (
        <RibbonGroup label="Stroke">
          <div className="rb-swatches">
            {slideColours.map((c) => (
              <Swatch key={c} colour={c} onPick={() => a.setShapeStroke(c)} />
            ))}
          </div>
          <RibbonSeparator />
          <RibbonButton label="−" tooltip="Thinner stroke" onClick={() => a.setShapeStrokeWidth(Math.max(0.5, width - 0.5))} />
          <RibbonButton label={width.toFixed(1)} tooltip="Reset stroke width" onClick={() => a.setShapeStrokeWidth(2)} />
          <RibbonButton label="+" tooltip="Thicker stroke" onClick={() => a.setShapeStrokeWidth(width + 0.5)} />
        </RibbonGroup>
      )}
    </>
  );
}
