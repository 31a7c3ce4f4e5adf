// The presentation ribbon's own icons, in the kit's frame.
import { RibbonIcon } from '../editor-kit/ribbon/icons';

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
