// The editor bar's drop-down action button ("Export ▾", "Send to ▾"). Choosing an
// item closes the menu and then runs it; leaving the menu with the mouse closes it.
import { useLayoutEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import './ExportMenu.css';

export interface ExportMenuItem {
  /** The entry's text, also its key. */
  label: string;
  run: () => void;
}

export interface ExportMenuProps {
  items: readonly ExportMenuItem[];
  label?: string;
}

export function ExportMenu({ items, label = 'Export ▾' }: ExportMenuProps) {
  const [open, setOpen] = useState(false);
  // The menu hangs to the left of its button's right edge; where the bar has wrapped
  // the button to the start of a line, that would be past the window's left edge,
  // so there it opens from the button's left edge instead.
  const [fromStart, setFromStart] = useState(false);
  const menu = useRef<HTMLDivElement>(null);
  // A closed menu forgets where it opened: the next opening measures again.
  if (!open && fromStart) setFromStart(false);
  useLayoutEffect(() => {
    if (open && (menu.current?.getBoundingClientRect().left ?? 0) < 0) setFromStart(true);
  }, [open]);
  return (
    <div className="ed-export" onMouseLeave={() => setOpen(false)}>
      <button type="button" className="ed-action" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        {label}
      </button>
      {open && (
        <div ref={menu} className={fromStart ? 'ed-menu is-from-start' : 'ed-menu'} role="menu">
          {items.map((item) => (
            <button
              key={item.label}
              type="button"
              role="menuitem"
              onClick={() => {
                flushSync(() => setOpen(false));
                item.run();
              }}
            >
              {item.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
