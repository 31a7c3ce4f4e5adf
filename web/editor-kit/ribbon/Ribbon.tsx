// The ribbon kit that both ribbons are built from: a labelled group, a button with an icon
// and/or a label, and a thin rule between controls.
import type { ReactNode } from 'react';
import './ribbon.css';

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

export function RibbonSeparator() {
  return <span className="rb-sep" />;
}
