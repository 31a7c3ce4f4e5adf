import type { ReactNode } from 'react';
import './toolbar.css';

export interface ToolbarButtonProps {
  title: string;
  active?: boolean;
  on: () => void;
  children: ReactNode;
}

/**
 * A toolbar button that acts on the editor without taking its focus or
 * selection: the press is cancelled, the click that follows runs `on`.
 */
export function ToolbarButton({ title, active = false, on, children }: ToolbarButtonProps) {
  return (
    <button
      type="button"
      className={active ? 'tb-btn is-active' : 'tb-btn'}
      title={title}
      aria-label={title}
      aria-pressed={active}
      onMouseDown={(event) => event.preventDefault()}
      onClick={on}
    >
      {children}
    </button>
  );
}

export function ToolbarSeparator() {
  return <span className="tb-sep" aria-hidden="true" />;
}
