// The file browser's icons: 18 px line icons in the current colour, and the
// 32 px row icons of folders and plain files.
import type { ReactNode } from 'react';
import type { PlaceIcon } from './places';

function Line({ children, size = 18 }: { children: ReactNode; size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={1.7} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      {children}
    </svg>
  );
}

const FOLDER = 'M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z';
const PAGE = ['M14 3H6a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V9z', 'M14 3v6h6 M8 13h8 M8 17h6'];

const placeFigures: Record<PlaceIcon, ReactNode> = {
  cloud: <path d="M7 18a4 4 0 0 1 0-8 5 5 0 0 1 9.6-1.5A3.5 3.5 0 0 1 18 18z" />,
  document: PAGE.map((d) => <path key={d} d={d} />),
  picture: (
    <>
      <rect x={3} y={3} width={18} height={18} rx={2} />
      <circle cx={8.5} cy={8.5} r={1.5} />
      <path d="M21 15l-5-5L5 21" />
    </>
  ),
  video: (
    <>
      <rect x={3} y={6} width={14} height={12} rx={2} />
      <path d="M17 10l4-2v8l-4-2z" />
    </>
  ),
  download: <path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4M7 10l5 5 5-5M12 15V3" />,
  monitor: (
    <>
      <rect x={3} y={4} width={18} height={12} rx={1} />
      <path d="M9 20h6M12 16v4" />
    </>
  ),
  hash: <path d="M4 9h16M4 15h16M10 3 8 21M16 3l-2 18" />,
};

export const PlaceGlyph = ({ icon }: { icon: PlaceIcon }) => <Line>{placeFigures[icon]}</Line>;

export const PlusIcon = () => (
  <Line>
    <path d="M12 5v14M5 12h14" />
  </Line>
);

export const RefreshIcon = () => (
  <Line>
    <path d="M3 12a9 9 0 1 1 3 6.7" />
    <path d="M3 19v-7h7" />
  </Line>
);

export const SearchIcon = () => (
  <svg width={16} height={16} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" aria-hidden="true">
    <circle cx={11} cy={11} r={7} />
    <path d="m20 20-3.5-3.5" />
  </svg>
);

export const FolderIcon = ({ size = 32 }: { size?: number }) => (
  <span className="sp-folder">
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true">
      <path d={FOLDER} fill="#ffb020" stroke="#a36e00" strokeWidth={0.6} strokeLinejoin="round" />
    </svg>
  </span>
);

export const FileIcon = () => (
  <span className="sp-file">
    <svg width={32} height={32} viewBox="0 0 24 24" fill="none" stroke="#6a6a73" strokeWidth={1.5} strokeLinejoin="round" aria-hidden="true">
      {PAGE.map((d) => (
        <path key={d} d={d} />
      ))}
    </svg>
  </span>
);
