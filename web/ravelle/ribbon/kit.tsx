// The ribbon's building blocks: a labelled group of controls, a button with an
// icon over its label, a separator, and the frame every 18 px icon is drawn in.
import type { ReactNode } from 'react';
import './kit.css';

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
  onClick: () => void;
  active?: boolean;
  disabled?: boolean;
  /** The hover text; the label when absent. */
  title?: string;
}

export function RibbonButton({ icon, label, onClick, active = false, disabled = false, title }: RibbonButtonProps) {
  const cls = ['rb-btn', active && 'is-on', label && !icon && 'is-text'].filter(Boolean).join(' ');
  return (
    <button
      type="button"
      className={cls}
      title={title ?? label}
      aria-label={title ?? label}
      aria-pressed={active || undefined}
      disabled={disabled}
      onClick={onClick}
    >
      {icon && <span className="rb-btn-icon">{icon}</span>}
      {label && <span className="rb-btn-label">{label}</span>}
    </button>
  );
}

export function RibbonSeparator() {
  return <span className="rb-sep" aria-hidden="true" />;
}

/** An 18 px line drawing on a 24 x 24 grid, stroked in the text colour. */
export function RibbonIcon({ children }: { children: ReactNode }) {
  return (
    <svg
      width="18"
      height="18"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.8}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}
