// The editor bar's drop-down action button ("Export ▾", "Send to ▾"). Choosing an
// item closes the menu and then runs it; leaving the menu with the mouse closes it.
import { useState } from 'react';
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
  return (
    <div className="ed-export" onMouseLeave={() => setOpen(false)}>
      <button type="button" className="ed-action" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        {label}
      </button>
      {open && (
        <div className="ed-menu" role="menu">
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
