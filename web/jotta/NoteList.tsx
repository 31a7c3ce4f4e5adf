// The side pane's list of notes. Only the rows in view (and a margin) are in
// the page, so a folder of thousands of notes opens and filters at once.
import { memo, useRef } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { noteAge, UNTITLED_ROW, type NoteEntry } from './notes';

const ROW_HEIGHT = 74;

interface NoteListProps {
  notes: readonly NoteEntry[];
  currentPath: string | null;
  emptyText: string | null;
  now: number;
  onSelect: (path: string) => void;
}

export function NoteList({ notes, currentPath, emptyText, now, onSelect }: NoteListProps) {
  const scroller = useRef<HTMLUListElement | null>(null);
  // eslint-disable-next-line react-hooks/incompatible-library -- no compiler memoizes this page: the virtualizer is read afresh each render
  const rows = useVirtualizer({
    count: notes.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    getItemKey: (index) => notes[index].path,
    overscan: 10,
  });
  const items = rows.getVirtualItems();
  const before = items.length > 0 ? items[0].start : 0;
  const after = items.length > 0 ? rows.getTotalSize() - items[items.length - 1].end : 0;

  return (
    <ul className="nw-list" ref={scroller}>
      {notes.length === 0 && emptyText ? <li className="nw-empty">{emptyText}</li> : null}
      {before > 0 ? <li className="nw-gap" style={{ height: before }} aria-hidden="true" /> : null}
      {items.map((item) => {
        const note = notes[item.index];
        return (
          <NoteRow
            key={note.path}
            index={item.index}
            measure={rows.measureElement}
            note={note}
            on={note.path === currentPath}
            age={noteAge(note.updated, now)}
            onSelect={onSelect}
          />
        );
      })}
      {after > 0 ? <li className="nw-gap" style={{ height: after }} aria-hidden="true" /> : null}
    </ul>
  );
}

interface NoteRowProps {
  index: number;
  measure: (element: Element | null) => void;
  note: NoteEntry;
  on: boolean;
  age: string;
  onSelect: (path: string) => void;
}

const NoteRow = memo(function NoteRow({ index, measure, note, on, age, onSelect }: NoteRowProps) {
  return (
    <li
      ref={measure}
      data-index={index}
      className={on ? 'nw-item is-on' : 'nw-item'}
      data-path={note.path}
      onClick={() => onSelect(note.path)}
    >
      <div className="nw-item-t">{note.title || UNTITLED_ROW}</div>
      <div className="nw-item-p">{note.preview || 'No content yet.'}</div>
      <div className="nw-item-m">{age}</div>
    </li>
  );
});
