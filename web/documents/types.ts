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

// Bodies as a file may hold them: a member the program always writes may be missing from
// a file made elsewhere, and the editor opens it with its default. Members of a kind this
// program does not know are kept as the file has them.

/** A sheet body as read from a file. */
export type StoredSheetBody = Partial<SheetBody>;

/** A slide as read from a file. */
export type StoredSlide = Partial<Omit<Slide, 'elements'>> & { elements?: Partial<SlideElement>[] };

/** A deck body as read from a file. */
export interface StoredDeckBody {
  theme?: string;
  font?: string;
  slides?: StoredSlide[];
}

/**
 * A Lettra or note body in a form the editor cannot show (a file made elsewhere): the
 * editor opens on its starter and the file keeps that body until an edit replaces it.
 */
export type UnreadableBody = number | boolean | null | object;

export interface SidePanelItem {
  id: string;
  name: string;
  text: string;
}

export interface LettraMeta {
  characters?: SidePanelItem[];
  notes?: SidePanelItem[];
}

// A file made elsewhere may lack the title, the time and `cloud` (readers fall back
// to the kind's empty title, 0 and false); what the program makes always has them.
interface DocumentBase {
  id: string;
  title?: string;
  /** Milliseconds since the Unix epoch of the last save (or the creation). */
  updated?: number;
  path: string | null;
  cloud?: boolean;
}

// A missing or unknown preset opens as the kind's first.
export interface LettraDocument extends DocumentBase {
  kind: 'lettra';
  preset?: string | null;
  /** Absent only in a file made elsewhere. */
  body?: string | UnreadableBody;
  /** Written at every save; absent in a new document and in a file made elsewhere. */
  meta?: LettraMeta;
}

export interface TallixDocument extends DocumentBase {
  kind: 'tallix';
  preset?: string | null;
  body: StoredSheetBody;
}

export interface RavelleDocument extends DocumentBase {
  kind: 'ravelle';
  preset?: string | null;
  body: StoredDeckBody;
}

export interface NoteDocument extends DocumentBase {
  kind: 'note';
  preset?: string | null;
  body?: string | UnreadableBody;
}

/** A document of any kind, as the program makes it or as a file holds it once decoded. */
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
