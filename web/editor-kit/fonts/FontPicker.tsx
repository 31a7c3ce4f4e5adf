// Chooses a font family from the catalogue: an anchor showing the current
// family in its own face, and a panel with a search field, category tabs and
// the matching families, each drawn in its face. Only the rows that come near
// the visible part of the list fetch their face.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useDropPosition, useOutsidePress } from '../toolbar/popover';
import { fontCatalogue, fontCategories, fontCategoryLabels, fontStack, fontTabLabel, shownFonts, type FontTab } from './catalogue';
import { loadWebFont } from './webFonts';
import './FontPicker.css';

export interface FontPickerProps {
  value: string;
  onChange: (family: string) => void;
}

// Rows within this distance above or below the list's visible part count as near.
const NEAR_VIEW = '120px 0px 120px 0px';
// As the stylesheet sizes the panel: 360 px, at most 90 % of the window.
const PANEL_WIDTH = (windowWidth: number) => Math.min(360, windowWidth * 0.9);

export function FontPicker({ value, onChange }: FontPickerProps) {
  const [open, setOpen] = useState(false);
  const [tab, setTab] = useState<FontTab>('all');
  const [query, setQuery] = useState('');
  const wrap = useRef<HTMLDivElement>(null);
  const anchor = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useOutsidePress(open, wrap, close);
  const position = useDropPosition(open, anchor, 6, PANEL_WIDTH);
  const shown = useMemo(() => shownFonts(tab, query), [tab, query]);
  // The panel appears once it has its place: a hidden field could not take the focus.
  const placed = open && position !== null;

  // One watcher per shown list while the panel is open; the loader drops repeats.
  useEffect(() => {
    const area = list.current;
    if (!placed || !area || typeof IntersectionObserver === 'undefined') return undefined;
    const watcher = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const family = (entry.target as HTMLElement).dataset.family;
          if (entry.isIntersecting && family) loadWebFont(family);
        }
      },
      { root: area, rootMargin: NEAR_VIEW },
    );
    area.querySelectorAll('.fp-row').forEach((row) => watcher.observe(row));
    return () => watcher.disconnect();
  }, [placed, shown]);

  const choose = (family: string) => {
    loadWebFont(family);
    onChange(family);
    setOpen(false);
  };

  return (
    <div className="fp-wrap" ref={wrap}>
      <button
        ref={anchor}
        type="button"
        className="fp-anchor"
        title="Font"
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <span className="fp-anchor-fam" style={{ fontFamily: fontStack(value) }}>
          {value || 'Font'}
        </span>
        <svg width="10" height="10" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2.4} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
          <path d="m6 9 6 6 6-6" />
        </svg>
      </button>
      {placed && (
        <div className="fp-pop" role="dialog" aria-label="Font" style={position}>
          <div className="fp-head">
            <input
              className="fp-search"
              type="text"
              autoFocus
              spellCheck={false}
              placeholder={`Search ${fontCatalogue.length} fonts`}
              value={query}
              onChange={(event) => setQuery(event.target.value)}
            />
            <div className="fp-tabs" role="tablist">
              {fontCategories.map((key) => (
                <button
                  key={key}
                  type="button"
                  role="tab"
                  aria-selected={key === tab}
                  className={key === tab ? 'fp-tab is-on' : 'fp-tab'}
                  onClick={() => setTab(key)}
                >
                  {fontTabLabel(key)}
                </button>
              ))}
            </div>
          </div>
          <ul className="fp-list" ref={list} role="listbox">
            {shown.length === 0 ? (
              <li className="fp-empty">{`No fonts match “${query}”.`}</li>
            ) : (
              shown.map((entry) => (
                <li
                  key={entry.family}
                  role="option"
                  aria-selected={entry.family === value}
                  className={entry.family === value ? 'fp-row is-on' : 'fp-row'}
                  data-family={entry.family}
                  title={`${entry.family} — ${fontCategoryLabels[entry.category]}`}
                  onClick={() => choose(entry.family)}
                >
                  <span className="fp-row-name" style={{ fontFamily: fontStack(entry.family) }}>
                    {entry.family}
                  </span>
                  <span className="fp-row-cat">{fontCategoryLabels[entry.category]}</span>
                </li>
              ))
            )}
          </ul>
        </div>
      )}
    </div>
  );
}
