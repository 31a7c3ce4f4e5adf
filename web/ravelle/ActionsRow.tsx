// A plain row of controls over the editor's actions record: Back, the title,
// one button or list per member, the save status. The presentation ribbon takes
// its place.
import { slideThemes } from '../documents';
import type { SlidesActions } from './actions';
import { slideBackgrounds, slideColours } from './tables';

export interface ActionsRowProps {
  title: string;
  onTitleChange: (text: string) => void;
  status: string;
  theme: string;
  cur: number;
  count: number;
  actions: SlidesActions;
}

function Pick({ label, options, onPick }: { label: string; options: readonly string[]; onPick: (v: string) => void }) {
  return (
    <select
      className="sl-row-pick"
      aria-label={label}
      value=""
      onChange={(e) => {
        if (e.target.value) onPick(e.target.value);
      }}
    >
      <option value="">{label}</option>
      {options.map((o) => (
        <option key={o} value={o}>
          {o}
        </option>
      ))}
    </select>
  );
}

export function ActionsRow({ title, onTitleChange, status, theme, cur, count, actions: a }: ActionsRowProps) {
  const el = a.selectedEl;
  const shape = el?.type === 'shape';
  const b = (label: string, run: () => void, disabled = false) => (
    <button type="button" className="ed-action sm" disabled={disabled} onClick={run}>
      {label}
    </button>
  );
  const width = typeof el?.strokeWidth === 'number' ? el.strokeWidth : 2;
  return (
    <div className="sl-row">
      <button type="button" className="ed-icon" title="Back" aria-label="Back" onClick={a.back}>
        ‹
      </button>
      <input
        className="ed-title"
        type="text"
        aria-label="Title"
        placeholder="Untitled presentation"
        spellCheck={false}
        value={title}
        onChange={(e) => onTitleChange(e.target.value)}
      />
      {b('New slide', a.addSlide)}
      {b('Duplicate slide', a.dupSlide)}
      {b('Delete slide', a.delSlide, count <= 1)}
      {b('Up', () => a.moveSlide(-1), cur === 0)}
      {b('Down', () => a.moveSlide(1), cur >= count - 1)}
      {b('Text box', a.addText)}
      {b('Image', () => void a.addImage())}
      {b('Rectangle', () => a.addShape('rect'))}
      {b('Circle', () => a.addShape('circle'))}
      {b('Line', () => a.addShape('line'))}
      {b('Arrow', () => a.addShape('arrow'))}
      {b('Bold', a.toggleBold, !el)}
      {b('Italic', a.toggleItalic, !el)}
      {b('Left', () => a.setAlign('left'), !el)}
      {b('Centre', () => a.setAlign('center'), !el)}
      {b('Right', () => a.setAlign('right'), !el)}
      {b('A−', () => a.bumpSize(-4), !el)}
      {b('A+', () => a.bumpSize(4), !el)}
      {el && <Pick label="Text colour" options={slideColours} onPick={a.setColor} />}
      {shape && <Pick label="Fill" options={slideColours} onPick={(c) => a.setShapeFill(`${c}40`)} />}
      {shape && <Pick label="Stroke" options={slideColours} onPick={a.setShapeStroke} />}
      {shape && b('−', () => a.setShapeStrokeWidth(Math.max(0.5, width - 0.5)))}
      {shape && b(width.toFixed(1), () => a.setShapeStrokeWidth(2))}
      {shape && b('+', () => a.setShapeStrokeWidth(width + 0.5))}
      {el && b('Remove element', a.delEl)}
      <Pick label="Background" options={slideBackgrounds} onPick={a.setSlideBg} />
      <Pick label={`Theme: ${theme}`} options={Object.keys(slideThemes)} onPick={a.setTheme} />
      {b('Present', a.present)}
      {b('Export outline', a.exportText)}
      {a.sendToLettra && b('Send to Lettra', a.sendToLettra)}
      {b('Save to…', a.saveAs)}
      {b('Hollinet', a.cloudSync)}
      <span className="ed-status" role="status">
        {status}
      </span>
    </div>
  );
}
