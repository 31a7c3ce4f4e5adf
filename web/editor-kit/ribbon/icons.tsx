// The ribbons' icons: 18 px on a 24 x 24 view box, stroked in the text colour, not filled.
import type { ReactNode } from 'react';

/** The frame of every ribbon icon; an app draws its own icons inside it. */
export function RibbonIcon({ children }: { children: ReactNode }) {
  return (
    <svg width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      {children}
    </svg>
  );
}

export const BoldIcon = () => (
  <RibbonIcon>
    <path d="M6 4h7a4 4 0 0 1 4 4 4 4 0 0 1-4 4H6V4zM6 12h8a4 4 0 0 1 4 4 4 4 0 0 1-4 4H6v-8z" />
  </RibbonIcon>
);
export const ItalicIcon = () => (
  <RibbonIcon>
    <line x1="19" y1="4" x2="10" y2="4" />
    <line x1="14" y1="20" x2="5" y2="20" />
    <line x1="15" y1="4" x2="9" y2="20" />
  </RibbonIcon>
);
export const AlignLeftIcon = () => (
  <RibbonIcon>
    <path d="M4 6h16M4 10h10M4 14h16M4 18h10" />
  </RibbonIcon>
);
export const AlignCentreIcon = () => (
  <RibbonIcon>
    <path d="M4 6h16M7 10h10M4 14h16M7 18h10" />
  </RibbonIcon>
);
export const AlignRightIcon = () => (
  <RibbonIcon>
    <path d="M4 6h16M10 10h10M4 14h16M10 18h10" />
  </RibbonIcon>
);
export const AddRowIcon = () => (
  <RibbonIcon>
    <rect x="3" y="10" width="18" height="4" rx="1" />
    <path d="M12 3v6M12 15v6M9 6l3-3 3 3M9 18l3 3 3-3" />
  </RibbonIcon>
);
export const AddColumnIcon = () => (
  <RibbonIcon>
    <rect x="10" y="3" width="4" height="18" rx="1" />
    <path d="M3 12h6M15 12h6M6 9l-3 3 3 3M18 9l3 3-3 3" />
  </RibbonIcon>
);
export const ChartIcon = () => (
  <RibbonIcon>
    <path d="M3 3v18h18" />
    <path d="M7 14l3-3 3 3 4-7" />
  </RibbonIcon>
);
export const ExportIcon = () => (
  <RibbonIcon>
    <path d="M21 12v7a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-7M16 6l-4-4-4 4M12 2v13" />
  </RibbonIcon>
);
export const SendIcon = () => (
  <RibbonIcon>
    <path d="M5 12h14M13 5l7 7-7 7" />
  </RibbonIcon>
);
export const SaveIcon = () => (
  <RibbonIcon>
    <path d="M19 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h11l5 5v11a2 2 0 0 1-2 2z" />
    <path d="M17 21v-8H7v8M7 3v5h8" />
  </RibbonIcon>
);
export const CloudIcon = () => (
  <RibbonIcon>
    <path d="M7 18a4 4 0 0 1 0-8 5 5 0 0 1 9.6-1.5A3.5 3.5 0 0 1 18 18z" />
  </RibbonIcon>
);
