// The toolbar's line icons: 24-unit square drawings stroked in the current
// colour; the few filled parts use the current colour with no outline.
import type { ReactNode } from 'react';

export interface IconProps {
  size?: number;
  className?: string;
}

function LineIcon({ size = 18, className, children }: IconProps & { children: ReactNode }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.6}
      strokeLinecap="round"
      strokeLinejoin="round"
      className={className}
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

const filled = { fill: 'currentColor', stroke: 'none' } as const;

export const UndoIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="M9 5 4 10l5 5" />
    <path d="M4 10h10a5 5 0 0 1 0 10h-3" />
  </LineIcon>
);
export const RedoIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="m15 5 5 5-5 5" />
    <path d="M20 10H10a5 5 0 0 0 0 10h3" />
  </LineIcon>
);
export const BoldIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="M7 4h6a4 4 0 0 1 0 8H7z" />
    <path d="M7 12h7a4 4 0 0 1 0 8H7z" />
  </LineIcon>
);
export const ItalicIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="M10 4h8M6 20h8M15 4 9 20" />
  </LineIcon>
);
export const UnderlineIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="M7 4v7a5 5 0 0 0 10 0V4" />
    <path d="M5 20h14" />
  </LineIcon>
);
export const StrikeIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="M16.5 6.5C15.6 5 14 4.5 12 4.5c-2.6 0-4.5 1.3-4.5 3.4 0 4.6 9.5 3 9.5 8 0 2.2-2.1 3.6-4.8 3.6-2.2 0-3.9-.8-4.9-2.4" />
    <path d="M4 12h16" />
  </LineIcon>
);
export const AlignLeftIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="M4 6h16M4 12h10M4 18h13" />
  </LineIcon>
);
export const AlignCenterIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="M4 6h16M7 12h10M5 18h14" />
  </LineIcon>
);
export const AlignRightIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="M4 6h16M10 12h10M7 18h13" />
  </LineIcon>
);
export const JustifyIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="M4 6h16M4 12h16M4 18h16" />
  </LineIcon>
);
export const BulletListIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <circle cx="5" cy="6" r="1.4" {...filled} />
    <circle cx="5" cy="12" r="1.4" {...filled} />
    <circle cx="5" cy="18" r="1.4" {...filled} />
    <path d="M9 6h11M9 12h11M9 18h11" />
  </LineIcon>
);
export const NumberedListIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <g {...filled} fontSize="7" fontWeight="700" fontFamily="sans-serif">
      <text x="2.5" y="8.5">1</text>
      <text x="2.5" y="14.5">2</text>
      <text x="2.5" y="20.5">3</text>
    </g>
    <path d="M10 6h10M10 12h10M10 18h10" />
  </LineIcon>
);
export const CheckListIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <rect x="3" y="3.5" width="5" height="5" rx="1.2" />
    <path d="m4.2 6 1.1 1.1L7 5" />
    <rect x="3" y="9.5" width="5" height="5" rx="1.2" />
    <rect x="3" y="15.5" width="5" height="5" rx="1.2" />
    <path d="M11 6h9M11 12h9M11 18h9" />
  </LineIcon>
);
export const QuoteIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="M10 7H6a1 1 0 0 0-1 1v3a1 1 0 0 0 1 1h3v1a4 4 0 0 1-4 4" />
    <path d="M19 7h-4a1 1 0 0 0-1 1v3a1 1 0 0 0 1 1h3v1a4 4 0 0 1-4 4" />
  </LineIcon>
);
export const CodeIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="m8 7-5 5 5 5M16 7l5 5-5 5M14 4l-4 16" />
  </LineIcon>
);
export const LinkIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1" />
    <path d="M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1" />
  </LineIcon>
);
export const ImageIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <rect x="3" y="4" width="18" height="16" rx="2" />
    <circle cx="9" cy="9.5" r="1.8" />
    <path d="m3 17 5-5 4 4 3-3 6 6" />
  </LineIcon>
);
export const TableIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <rect x="3" y="4" width="18" height="16" rx="2" />
    <path d="M3 9.33h18M3 14.67h18M9 4v16M15 4v16" />
  </LineIcon>
);
export const RuleIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="M3 12h18" />
  </LineIcon>
);
export const TextColourIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="m6 16 6-13 6 13M8.3 11h7.4" />
    <rect x="4" y="18.5" width="16" height="3" rx="1" {...filled} />
  </LineIcon>
);
export const HighlightIcon = (p: IconProps) => (
  <LineIcon {...p}>
    <path d="m9 15-3 3h-3l2-2" />
    <path d="m8 12 7-7a2.1 2.1 0 0 1 3 3l-7 7z" />
    <path d="m7 13 4 4" />
  </LineIcon>
);

/** A small chevron pointing down, with plain line ends. */
export function ChevronDownIcon({ size = 14, className }: IconProps) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={1.6} className={className} aria-hidden="true" focusable="false">
      <path d="m6 9 6 6 6-6" />
    </svg>
  );
}
