// The document object and its bodies as types: what a file holds, what the
// recents list keeps. No code, so every module of the subsystem may read them.

export type DocumentKind = 'lettra' | 'ravelle' | 'tallix' | 'note';

export type CellAlign = 'left' | 'center' | 'right';

export interface CellFormat {
  bold?: true;
  italic?: true;
  align?: CellAlign;
  bg?: string;
  color?: string;
  num?: '0' | '0.00' | '0%' | '$';
}

export interface SheetBody {
  cols: number;
  rows: number;
  colWidths: number[];
  rowHeights: number[];
  /** Cell key ("B3") to the text as typed; an empty cell has no entry. */
  cells: Record<string, string>;
  fmts?: Record<string, CellFormat>;
}

export interface SlideElement {
  id: string;
  type: 'text' | 'image' | 'shape';
  x: number;
  y: number;
  w: number;
  h?: number;
  text: string;
  size: number;
  weight: number;
  italic?: boolean;
  color: string;
  align: CellAlign;
  font?: string;
  src?: string;
  shape?: 'rect' | 'circle' | 'line' | 'arrow';
  fill?: string;
  stroke?: string;
  strokeWidth?: number;
}

export interface Slide {
  id: string;
  bg: string;
  elements: SlideElement[];
  notes?: string;
}

export interface DeckBody {
  theme: string;
  font: string;
  slides: Slide[];
}

export interface SidePanelItem {
  id: string;
  name: string;
  text: string;
}

export interface LettraMeta {
  characters?: SidePanelItem[];
  notes?: SidePanelItem[];
}

interface DocumentBase {
  id: string;
  title: string;
  /** Milliseconds since the Unix epoch of the last save (or the creation). */
  updated: number;
  path: string | null;
  cloud: boolean;
}

export interface LettraDocument extends DocumentBase {
  kind: 'lettra';
  preset: string | null;
  body: string;
  meta: LettraMeta;
}

export interface TallixDocument extends DocumentBase {
  kind: 'tallix';
  preset: string | null;
  body: SheetBody;
}

export interface RavelleDocument extends DocumentBase {
  kind: 'ravelle';
  preset: string | null;
  body: DeckBody;
}

export interface NoteDocument extends DocumentBase {
  kind: 'note';
  preset: null;
  body: string;
}

/**
 * A document of any kind. A file opened from disk is taken as it stands, so a
 * reader checks `kind` (notes-folder files carry none) before trusting the body.
 */
export type Document = LettraDocument | TallixDocument | RavelleDocument | NoteDocument;

export type DocumentOf<K extends DocumentKind> = Extract<Document, { kind: K }>;

export interface RecentEntry {
  id: string;
  kind: DocumentKind;
  title: string;
  updated: number;
  /** Always set: only a saved document reaches the list. */
  path: string;
  cloud: boolean;
}
