// The listing: one row per shown entry, with only the rows in view in the
// page, so a folder of thousands of files draws and filters at once.
import { memo, useRef } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import type { DirectoryEntry } from '../host/native';
import { AppMark } from '../catalogue/AppMark';
import { FileIcon, FolderIcon } from './icons';
import { appOfRow, formatAge, formatSize } from './places';

const ROW_HEIGHT = 52;

interface FileRowsProps {
  rows: readonly DirectoryEntry[];
  synced: ReadonlySet<string>;
  now: number;
  onOpen: (row: DirectoryEntry) => void;
}

export function FileRows({ rows, synced, now, onOpen }: FileRowsProps) {
  const scroller = useRef<HTMLDivElement | null>(null);
  // eslint-disable-next-line react-hooks/incompatible-library -- no compiler memoizes this page: the virtualizer is read afresh each render
  const list = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    getItemKey: (index) => rows[index].path,
    overscan: 12,
  });
  const items = list.getVirtualItems();
  const before = items.length > 0 ? items[0].start : 0;
  const after = items.length > 0 ? list.getTotalSize() - items[items.length - 1].end : 0;
  return (
    <div className="sp-scroll" ref={scroller}>
      <ul className="sp-list">
        {before > 0 ? <li className="sp-gap" style={{ height: before }} aria-hidden="true" /> : null}
        {items.map((item) => {
          const row = rows[item.index];
          return (
            <FileRow
              key={row.path}
              index={item.index}
              measure={list.measureElement}
              row={row}
              synced={synced.has(row.name)}
              age={formatAge(row.modified, now)}
              onOpen={onOpen}
            />
          );
        })}
        {after > 0 ? <li className="sp-gap" style={{ height: after }} aria-hidden="true" /> : null}
      </ul>
    </div>
  );
}

interface FileRowProps {
  index: number;
  measure: (element: Element | null) => void;
  row: DirectoryEntry;
  synced: boolean;
  age: string;
  onOpen: (row: DirectoryEntry) => void;
}

const FileRow = memo(function FileRow({ index, measure, row, synced, age, onOpen }: FileRowProps) {
  const app = appOfRow(row.kind);
  const icon = row.is_dir ? <FolderIcon /> : app ? <AppMark app={app} size={32} /> : <FileIcon />;
  return (
    <li ref={measure} data-index={index} className="sp-row" data-path={row.path} onDoubleClick={() => onOpen(row)}>
      <span className="sp-icon">{icon}</span>
      <span className="sp-name">
        {row.name}
        {synced ? (
          <span className="sp-cloud-badge" title="Synced to Hollinet">
            ☁ Synced
          </span>
        ) : null}
      </span>
      <span className="sp-meta sp-size">{row.is_dir ? '' : formatSize(row.size)}</span>
      <span className="sp-meta sp-mod">{age}</span>
      <button type="button" className="sp-open" onClick={() => onOpen(row)}>
        {row.is_dir || app ? 'Open' : 'Reveal'}
      </button>
    </li>
  );
});
