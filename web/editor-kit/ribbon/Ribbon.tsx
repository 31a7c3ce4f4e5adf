// The ribbon kit that both ribbons are built from: the band with its tab row over the open
// tab's groups, a labelled group, a button with an icon and/or a label, a colour swatch, and a
// thin rule between controls.
import type { ReactNode } from 'react';
import './ribbon.css';

export interface RibbonProps<T extends string> {
  onBack: () => void;
  /** The preset's name, drawn in `accent`. */
  badge: string;
  accent: string;
  /** The tabs' keys; each shows as its key with a capital first letter. */
  tabs: readonly T[];
  tab: T;
  onTab: (tab: T) => void;
  title: string;
  titlePlaceholder: string;
  onTitleChange: (text: string) => void;
  /** What follows the title on the tab row: the app's status line and anything before it. */
  end: ReactNode;
  /** The groups of the open tab. */
  children: ReactNode;
}

export function Ribbon<T extends string>(props: RibbonProps<T>) {
  const { onBack, badge, accent, tabs, tab, onTab, title, titlePlaceholder, onTitleChange, end, children } = props;
  return (
    <div className="rb-shell">
      <div className="rb-tabs">
        <button type="button" className="rb-back" title="Back" aria-label="Back" onClick={onBack}>
          ‹
        </button>
        <span className="rb-badge" style={{ color: accent, background: `${accent}1a`, borderColor: `${accent}39` }}>
          {badge}
        </span>
        <div className="rb-tabbtns" role="tablist">
          {tabs.map((t) => (
            <button
              key={t}
              type="button"
              role="tab"
              aria-selected={tab === t}
              className={tab === t ? 'rb-tab is-on' : 'rb-tab'}
              onClick={() => onTab(t)}
            >
              {t.charAt(0).toUpperCase() + t.slice(1)}
            </button>
          ))}
        </div>
        <input
          className="rb-title"
          type="text"
          aria-label="Title"
          placeholder={titlePlaceholder}
          spellCheck={false}
          value={title}
          onChange={(e) => onTitleChange(e.target.value)}
        />
        {end}
      </div>
      <div className="rb-body">{children}</div>
    </div>
  );
}

/** A group; `disabled` draws it dimmed as a whole, while its controls keep their own flags. */
export function RibbonGroup({ label, disabled = false, children }: { label: string; disabled?: boolean; children: ReactNode }) {
  return (
    <div className={disabled ? 'rb-group is-disabled' : 'rb-group'} role="group" aria-label={label}>
      <div className="rb-group-row">{children}</div>
      <div className="rb-group-label">{label}</div>
    </div>
  );
}

export interface RibbonButtonProps {
  icon?: ReactNode;
  label?: string;
  onClick?: () => void;
  active?: boolean;
  disabled?: boolean;
  /** Shown on hover; the label when not given. */
  tooltip?: string;
}

export function RibbonButton({ icon, label, onClick, active = false, disabled = false, tooltip }: RibbonButtonProps) {
  let cls = 'rb-btn';
  if (active) cls += ' is-on';
  if (label && !icon) cls += ' is-text';
  return (
    <button type="button" className={cls} title={tooltip ?? label} disabled={disabled} onClick={disabled ? undefined : onClick}>
      {icon && <span className="rb-btn-icon">{icon}</span>}
      {label && <span className="rb-btn-label">{label}</span>}
    </button>
  );
}

const NO_FILL = { background: 'transparent', border: '1px dashed var(--rb-sw-edge)' };

export interface RibbonSwatchProps {
  /** "" for no colour at all, drawn with a dashed edge. */
  colour: string;
  /** Shown on hover and read as its name; the colour when not given. */
  tooltip?: string;
  on?: boolean;
  disabled?: boolean;
  onPick: () => void;
}

export function RibbonSwatch({ colour, tooltip, on = false, disabled = false, onPick }: RibbonSwatchProps) {
  const name = tooltip ?? colour;
  return (
    <button
      type="button"
      className={on ? 'rb-sw is-on' : 'rb-sw'}
      title={name}
      aria-label={name}
      style={colour === '' ? NO_FILL : { background: colour }}
      disabled={disabled}
      onClick={onPick}
    />
  );
}

export function RibbonSeparator() {
  return <span className="rb-sep" />;
}
