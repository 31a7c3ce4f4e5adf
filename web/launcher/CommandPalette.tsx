import { useCallback, useEffect, useEffectEvent, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { flushSync } from 'react-dom';
import { loadRecents, relativeTime } from '../documents/model';
import type { RecentEntry } from '../documents/types';
import { rememberFocus, type FocusReturn } from '../editor-kit/focus';
import { useLatest } from '../editor-kit/useLatest';
import { AppMark } from '../catalogue/AppMark';
import { MagnifierIcon } from '../editor-kit/icons';
import { paletteItems, runPaletteAction, type PaletteItem } from './paletteItems';
import type { AppSlug } from './types';
import './CommandPalette.css';

export interface CommandPaletteProps {
  onOpenApp: (app: AppSlug) => void;
  onOpenPath: (path: string) => void;
  onToggleTheme: () => void;
  onPickOpen: () => void;
}

/** The Ctrl+K overlay: jump to an app, open a recent or a file, toggle the theme. */
export function CommandPalette(props: CommandPaletteProps) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const [recents, setRecents] = useState<RecentEntry[]>([]);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  // Rows run the root's actions as they are at the moment of the run.
  const handlersRef = useLatest(props);
  // Where the focus was when the palette opened; it goes back there when it closes.
  const focusBack = useRef<FocusReturn | null>(null);

  const rows = useMemo(() => paletteItems(query, recents, relativeTime), [query, recents]);
  const sel = Math.min(selected, rows.length - 1);

  const openPalette = useCallback(() => {
    focusBack.current = rememberFocus();
    setOpen(true);
    setQuery('');
    setSelected(0);
    requestAnimationFrame(() => inputRef.current?.focus());
    loadRecents().then(
      (list) => setRecents(list),
      () => undefined, // keep the recents held from before
    );
  }, []);

  const onWindowKey = useEffectEvent((e: globalThis.KeyboardEvent) => {
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'k') {
      e.preventDefault();
      if (open) setOpen(false);
      else openPalette();
    } else if (e.key === 'Escape' && open) {
      setOpen(false);
    }
  });
  useEffect(() => {
    const onKey = (e: globalThis.KeyboardEvent) => onWindowKey(e);
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  useEffect(() => {
    if (!open) return;
    listRef.current?.querySelector('.is-sel')?.scrollIntoView?.({ block: 'nearest' });
  }, [open, sel]);

  // While open, the palette keeps the keys: whatever takes the focus meanwhile (an
  // editor that finished loading behind it) gives it back to the palette's input.
  useEffect(() => {
    if (!open) return undefined;
    const keep = (event: FocusEvent) => {
      const input = inputRef.current;
      const overlay = input?.closest('.cp-overlay');
      if (input && overlay && event.target instanceof Node && !overlay.contains(event.target)) input.focus({ preventScroll: true });
    };
    document.addEventListener('focusin', keep, true);
    return () => document.removeEventListener('focusin', keep, true);
  }, [open]);

  useEffect(() => {
    if (open) return;
    focusBack.current?.restore();
    focusBack.current = null;
  }, [open]);

  const run = (row: PaletteItem) => {
    // The overlay leaves the screen before the action starts (a dialog, a new tab).
    flushSync(() => setOpen(false));
    runPaletteAction(row.run, handlersRef.current);
  };

  const onInputKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      if (rows.length) setSelected(Math.min(rows.length - 1, sel + 1));
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      if (rows.length) setSelected(Math.max(0, sel - 1));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      if (sel >= 0) run(rows[sel]);
    }
  };

  if (!open) return null;

  return (
    <div className="cp-overlay" role="dialog" aria-modal="true" aria-label="Command palette">
      <button type="button" className="cp-backdrop" aria-label="Close" onClick={() => setOpen(false)} />
      <div className="cp-panel">
        <div className="cp-inputrow">
          <span className="cp-mag">
            <MagnifierIcon size={15} />
          </span>
          <input
            ref={inputRef}
            className="cp-input"
            value={query}
            placeholder="Search recent files, or jump to an app…"
            aria-label="Search files or commands"
            spellCheck={false}
            autoComplete="off"
            onChange={(e) => {
              setQuery(e.target.value);
              setSelected(0);
            }}
            onKeyDown={onInputKey}
          />
          <span className="cp-kbd">esc</span>
        </div>
        <div className="cp-list" ref={listRef} role="listbox" aria-label="Results">
          {rows.length === 0 ? (
            <div className="cp-empty">{`Nothing matches \u201c${query}\u201d.`}</div>
          ) : (
            rows.map((row, i) => (
              <button
                type="button"
                key={row.id}
                role="option"
                aria-selected={i === sel}
                className={i === sel ? 'cp-row is-sel' : 'cp-row'}
                onClick={() => run(row)}
                onMouseMove={() => i !== sel && setSelected(i)}
              >
                <span className="cp-ico">
                  {row.mark ? <AppMark app={row.mark} size={22} /> : row.glyph ? <span className="cp-glyph">{row.glyph}</span> : null}
                </span>
                <span className="cp-label">{row.label}</span>
                <span className="cp-hint">{row.hint}</span>
                {i === sel && <span className="cp-kbd">↵</span>}
              </button>
            ))
          )}
        </div>
        <div className="cp-foot">
          <span>↑↓ navigate</span>
          <span>↵ open</span>
          <span className="cp-right">Ctrl K anywhere</span>
        </div>
      </div>
    </div>
  );
}
