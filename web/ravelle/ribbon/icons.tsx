// The presentation ribbon's icons, each on the ribbon's 24 x 24 grid.
import { RibbonIcon } from './kit';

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
export const LeftIcon = () => (
  <RibbonIcon>
    <path d="M4 6h16M4 10h10M4 14h16M4 18h10" />
  </RibbonIcon>
);
export const CentreIcon = () => (
  <RibbonIcon>
    <path d="M4 6h16M7 10h10M4 14h16M7 18h10" />
  </RibbonIcon>
);
export const RightIcon = () => (
  <RibbonIcon>
    <path d="M4 6h16M10 10h10M4 14h16M10 18h10" />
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
export const NewIcon = () => (
  <RibbonIcon>
    <path d="M12 5v14M5 12h14" />
  </RibbonIcon>
);
export const DuplicateIcon = () => (
  <RibbonIcon>
    <rect x="8" y="8" width="12" height="12" rx="2" />
    <path d="M16 8V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h2" />
  </RibbonIcon>
);
export const DeleteIcon = () => (
  <RibbonIcon>
    <path d="M3 6h18M8 6V4a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2M6 6l1 14a2 2 0 0 0 2 2h6a2 2 0 0 0 2-2l1-14" />
  </RibbonIcon>
);
export const UpIcon = () => (
  <RibbonIcon>
    <path d="M5 15l7-7 7 7" />
  </RibbonIcon>
);
export const DownIcon = () => (
  <RibbonIcon>
    <path d="M5 9l7 7 7-7" />
  </RibbonIcon>
);
export const TextBoxIcon = () => (
  <RibbonIcon>
    <path d="M4 7V5h16v2M9 5v14M14 5v14M7 19h10" />
  </RibbonIcon>
);
export const ImageIcon = () => (
  <RibbonIcon>
    <rect x="3" y="3" width="18" height="18" rx="2" />
    <circle cx="8.5" cy="8.5" r="1.5" />
    <path d="M21 15l-5-5L5 21" />
  </RibbonIcon>
);
export const RectangleIcon = () => (
  <RibbonIcon>
    <rect x="3" y="3" width="18" height="18" rx="2" />
  </RibbonIcon>
);
export const CircleIcon = () => (
  <RibbonIcon>
    <circle cx="12" cy="12" r="9" />
  </RibbonIcon>
);
export const LineIcon = () => (
  <RibbonIcon>
    <line x1="4" y1="20" x2="20" y2="4" />
  </RibbonIcon>
);
export const ArrowIcon = () => (
  <RibbonIcon>
    <line x1="4" y1="20" x2="18" y2="6" />
    <path d="M11 6h7v7" />
  </RibbonIcon>
);
export const PlayIcon = () => (
  <RibbonIcon>
    <path d="M5 3l14 9-14 9z" />
  </RibbonIcon>
);
