// The Insert, Design, View and Present tabs.
import { slideThemes } from '../documents/presets';
import type { DeckBody, Slide } from '../documents/types';
import type { SlidesActions } from './actions';
import { slideBackgrounds } from './colours';
import { RibbonButton, RibbonGroup, RibbonSwatch as Swatch } from '../editor-kit/ribbon/Ribbon';
import { ExportIcon, SaveIcon, SendIcon } from '../editor-kit/ribbon/icons';
import { ArrowIcon, CircleIcon, ImageIcon, LineIcon, PlayIcon, RectangleIcon, TextBoxIcon } from './icons';

// A colour field holds only #rrggbb; any other background shows as black there.
const fieldColour = (bg: unknown) => (typeof bg === 'string' && /^#[0-9a-f]{6}$/i.test(bg) ? bg : '#000000');

export function InsertTab({
  slide,
  actions: a,
  custom,
  onToggleCustom,
}: {
  slide: Slide | undefined;
  actions: SlidesActions;
  custom: boolean;
  onToggleCustom: () => void;
}) {
  return (
    <>
      <RibbonGroup label="Add">
        <RibbonButton icon={<TextBoxIcon />} label="Text box" onClick={a.addText} />
        <RibbonButton icon={<ImageIcon />} label="Image" tooltip="Pick an image from your computer" onClick={() => void a.addImage()} />
      </RibbonGroup>
      <RibbonGroup label="Shapes">
        <RibbonButton icon={<RectangleIcon />} label="Rectangle" onClick={() => a.addShape('rect')} />
        <RibbonButton icon={<CircleIcon />} label="Circle" onClick={() => a.addShape('circle')} />
        <RibbonButton icon={<LineIcon />} label="Line" onClick={() => a.addShape('line')} />
        <RibbonButton icon={<ArrowIcon />} label="Arrow" onClick={() => a.addShape('arrow')} />
      </RibbonGroup>
      <RibbonGroup label="Slide background">
        <div className="rb-swatches">
          {slideBackgrounds.map((c) => (
            <Swatch key={c} colour={c} onPick={() => a.setSlideBg(c)} />
          ))}
        </div>
        <button type="button" className="rb-link" onClick={onToggleCustom}>
          {custom ? 'Hide custom' : 'Custom…'}
        </button>
        {custom && (
          <input
            type="color"
            className="rb-color"
            aria-label="Custom background"
            value={fieldColour(slide?.bg)}
            onChange={(e) => a.setSlideBg(e.target.value)}
          />
        )}
      </RibbonGroup>
    </>
  );
}

const capital = (key: string) => key.charAt(0).toUpperCase() + key.slice(1);

export function DesignTab({ body, actions: a }: { body: DeckBody; actions: SlidesActions }) {
  return (
    <RibbonGroup label="Theme">
      <div className="rb-themes">
        {Object.values(slideThemes).map((t) => (
          <button
            key={t.key}
            type="button"
            className={body.theme === t.key ? 'rb-theme is-on' : 'rb-theme'}
            aria-pressed={body.theme === t.key}
            onClick={() => a.setTheme(t.key)}
          >
            <span className="rb-theme-sw" style={{ background: t.bg }} />
            {/* The name in the theme's ink on the theme's own background: either alone would vanish on one of the window's themes. */}
            <span className="rb-theme-name" style={{ color: t.ink, background: t.bg }}>
              {capital(t.key)}
            </span>
            <span className="rb-theme-acc" style={{ background: t.accent }} />
          </button>
        ))}
      </div>
    </RibbonGroup>
  );
}

export function ViewTab() {
  const nothing = () => undefined;
  return (
    <RibbonGroup label="Window">
      <RibbonButton label="Zoom in" tooltip="Zoom — coming next" onClick={nothing} disabled />
      <RibbonButton label="Zoom out" tooltip="Zoom — coming next" onClick={nothing} disabled />
    </RibbonGroup>
  );
}

export function PresentTab({ actions: a }: { actions: SlidesActions }) {
  return (
    <RibbonGroup label="Presentation">
      <RibbonButton icon={<PlayIcon />} label="Start from current slide" onClick={a.present} />
      <RibbonButton icon={<ExportIcon />} label="Export outline (.txt)" onClick={a.exportText} />
      {a.sendToLettra && <RibbonButton icon={<SendIcon />} label="Send to Lettra" onClick={a.sendToLettra} />}
      <RibbonButton icon={<SaveIcon />} label="Save to…" onClick={a.saveAs} />
    </RibbonGroup>
  );
}
