import { useEffect, useRef, type KeyboardEvent, type MouseEvent } from 'react';
import { AppMark } from '../catalogue/AppMark';
import { appInfo } from '../catalogue/catalogue';
import { CrossIcon, HomeIcon, PlusIcon } from './icons';

export interface TabEntry {
  id: string;
  title: string;
  /** "home" for the office home, else an app slug. */
  app: string;
}

export interface TabStripProps {
  tabs: readonly TabEntry[];
  activeId: string;
  onSelect: (id: string) => void;
  onClose: (id: string) => void;
  onNew: () => void;
}

/** The underline of the active tab: the app's accent, the brand red for Home. */
export function underlineColour(app: string): string {
  return appInfo(app)?.accent ?? 'var(--brand)';
}

export function TabStrip({ tabs, activeId, onSelect, onClose, onNew }: TabStripProps) {
  const activeRef = useRef<HTMLDivElement>(null);

  // Keep the active tab in sight when the row scrolls sideways.
  useEffect(() => {
    activeRef.current?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  }, [activeId, tabs.length]);

  return (
    <div className="tabstrip" role="tablist">
      <div className="tabstrip-scroll">
        {tabs.map((tab) => {
          const active = tab.id === activeId;
          const title = tab.title || 'Untitled';
          const onKeyDown = (event: KeyboardEvent) => {
            if (event.target !== event.currentTarget) return;
            if (event.key === 'Enter' || event.key === ' ') {
              event.preventDefault();
              onSelect(tab.id);
            }
          };
          const onAuxClick = (event: MouseEvent) => {
            if (event.button !== 1) return;
            event.preventDefault();
            onClose(tab.id);
          };
          return (
            <div
              key={tab.id}
              ref={active ? activeRef : undefined}
              className={active ? 'tab is-active' : 'tab'}
              role="tab"
              aria-selected={active}
              tabIndex={0}
              title={title}
              data-tab-id={tab.id}
              onClick={(event) => {
                if (event.button === 0) onSelect(tab.id);
              }}
              onKeyDown={onKeyDown}
              // A middle press would otherwise start autoscroll or paste the selection.
              onMouseDown={(event) => {
                if (event.button === 1) event.preventDefault();
              }}
              onAuxClick={onAuxClick}
            >
              <span className="tab-ico">{tab.app === 'home' ? <HomeIcon /> : <AppMark app={tab.app} size={16} />}</span>
              <span className="tab-title">{title}</span>
              <button
                type="button"
                className="tab-close"
                aria-label={`Close ${title}`}
                onClick={(event) => {
                  event.stopPropagation();
                  onClose(tab.id);
                }}
              >
                <CrossIcon />
              </button>
              {active && <span className="tab-underline" style={{ background: underlineColour(tab.app) }} />}
            </div>
          );
        })}
      </div>
      <button type="button" className="tab-new" title="New tab (Ctrl T)" aria-label="New tab" onClick={onNew}>
        <PlusIcon />
      </button>
    </div>
  );
}
