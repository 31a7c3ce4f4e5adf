// The presets every new document is made from, the slide themes, and the bodies of
// new sheets and decks.
import { cellKey } from './sheet/cellKeys';
import { nextDeckId } from './ids';
import type { DeckBody, SheetBody, Slide, SlideElement } from './types';

export interface DocumentPreset {
  key: string;
  label: string;
  desc: string;
  /** Second class of the editor's page element; "" for none. */
  page: string;
  font: string;
  fontSize: string;
  lineHeight: string;
  starter: string;
  template: string;
}

export interface SheetPreset {
  key: string;
  label: string;
  desc: string;
  headers: string[];
  widths?: number[];
  seed?: string[][];
}

export interface SlidePreset {
  key: string;
  label: string;
  desc: string;
  theme: SlideThemeKey;
}

export type AppPreset = DocumentPreset | SheetPreset | SlidePreset;

export const documentPresets: readonly DocumentPreset[] = [
  {
    key: 'document',
    label: 'Document',
    desc: 'Letters, reports, essays. Standard page, clean type.',
    page: '',
    font: '-apple-system, "Segoe UI", system-ui, sans-serif',
    fontSize: '16px',
    lineHeight: '1.7',
    starter: '<p></p>',
    template:
      '<h1>Quarterly Report</h1><p><em>Prepared by — Date</em></p><h2>Summary</h2><p>Overview of the period…</p>' +
      '<h2>Results</h2><ul><li>Key result one</li><li>Key result two</li></ul><h2>Next steps</h2><p>What we\'ll do next…</p>',
  },
  {
    key: 'novel',
    label: 'Novel',
    desc: 'Serif body, generous leading, chapter headings.',
    page: 'novel',
    font: '"Iowan Old Style", Georgia, "Times New Roman", serif',
    fontSize: '18px',
    lineHeight: '1.9',
    starter: '<p></p>',
    template:
      '<h1>Chapter One</h1><p>The morning broke grey over the harbour, and with it came the letter she had waited eleven years to read…</p><p></p>',
  },
  {
    key: 'screenplay',
    label: 'Screenplay',
    desc: 'Courier, scene headings, action and dialogue.',
    page: 'screenplay',
    font: '"Courier New", ui-monospace, monospace',
    fontSize: '15px',
    lineHeight: '1.5',
    starter: '<p></p>',
    template:
      '<p><strong>INT. ROOM – DAY</strong></p><p>A bare room. Light falls through a half-open blind.</p>' +
      '<p><strong>MARA</strong></p><p>(quietly) So this is where it ends.</p>',
  },
];

export const sheetPresets: readonly SheetPreset[] = [
  {
    key: 'spreadsheet',
    label: 'Spreadsheet',
    desc: 'A clean grid. Numbers, text, formulas — start from nothing.',
    headers: [],
  },
  {
    key: 'inventory',
    label: 'Inventory',
    desc: 'Track stock, reorder points and stock value automatically.',
    headers: ['Item', 'SKU', 'Category', 'In stock', 'Reorder at', 'Unit price', 'Stock value'],
    widths: [180, 110, 130, 90, 100, 100, 120],
    seed: [
      ['Oak dining chair', 'FUR-001', 'Furniture', '24', '10', '85', '=D2*F2'],
      ['Linen cushion', 'HOM-014', 'Home', '60', '20', '22', '=D3*F3'],
      ['Brass lamp', 'LIG-007', 'Lighting', '8', '12', '140', '=D4*F4'],
    ],
  },
  {
    key: 'sales',
    label: 'Sales',
    desc: 'Log orders and total revenue as you go.',
    headers: ['Date', 'Customer', 'Item', 'Qty', 'Unit price', 'Total'],
    widths: [110, 160, 170, 70, 100, 110],
    seed: [
      ['2026-06-01', 'Okafor & Co.', 'Oak dining chair', '4', '85', '=D2*E2'],
      ['2026-06-02', 'Bright Interiors', 'Brass lamp', '2', '140', '=D3*E3'],
      ['2026-06-03', 'Hilltop Homes', 'Linen cushion', '12', '22', '=D4*E4'],
    ],
  },
  {
    key: 'realestate',
    label: 'Real estate',
    desc: 'A property register — listings, prices and status.',
    headers: ['Property', 'Location', 'Type', 'Beds', 'Baths', 'Price', 'Status'],
    widths: [180, 150, 110, 70, 70, 120, 110],
    seed: [
      ['Cedar Court 4B', 'Lekki', 'Apartment', '3', '2', '95000000', 'Available'],
      ['Palm View Villa', 'Ikoyi', 'Detached', '5', '5', '320000000', 'Under offer'],
      ['Garden Terrace 2', 'Yaba', 'Terrace', '4', '3', '140000000', 'Sold'],
    ],
  },
  {
    key: 'attendance',
    label: 'Attendance',
    desc: 'A register — mark presence across the week and tally it.',
    headers: ['Name', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Present'],
    widths: [170, 64, 64, 64, 64, 64, 90],
    seed: [
      ['Ada Obi', '1', '1', '1', '0', '1', '=SUM(B2:F2)'],
      ['Tunde Bello', '1', '0', '1', '1', '1', '=SUM(B3:F3)'],
      ['Chioma Eze', '0', '1', '1', '1', '1', '=SUM(B4:F4)'],
    ],
  },
];

export type SlideThemeKey = 'clean' | 'stage' | 'paper' | 'editorial';

export interface SlideTheme {
  key: SlideThemeKey;
  bg: string;
  ink: string;
  accent: string;
  font: string;
}

export const slideThemes: Readonly<Record<SlideThemeKey, SlideTheme>> = {
  clean: { key: 'clean', bg: '#ffffff', ink: '#16161a', accent: '#ff3217', font: '-apple-system, "Segoe UI", system-ui, sans-serif' },
  stage: { key: 'stage', bg: '#0d0d12', ink: '#f5f5f7', accent: '#ffb020', font: 'Georgia, "Times New Roman", serif' },
  paper: { key: 'paper', bg: '#faf8f4', ink: '#211f1c', accent: '#9a6a2f', font: '"Iowan Old Style", Georgia, serif' },
  editorial: { key: 'editorial', bg: '#16161a', ink: '#ffffff', accent: '#ff3217', font: '"Helvetica Neue", Arial, sans-serif' },
};

export const slidePresets: readonly SlidePreset[] = [
  { key: 'presentation', label: 'Presentation', desc: 'A talk or pitch. Clean title slides and content layouts.', theme: 'clean' },
  { key: 'sermon', label: 'Sermon', desc: 'Scripture and lyrics on a dark stage — big, centred, legible.', theme: 'stage' },
  { key: 'resume', label: 'Resume', desc: 'A one-page visual CV you can present or export.', theme: 'paper' },
  { key: 'magazine', label: 'Magazine', desc: 'Editorial spreads — bold headlines over imagery.', theme: 'editorial' },
];

function themeOf(key: string): SlideTheme | undefined {
  return Object.prototype.hasOwnProperty.call(slideThemes, key) ? slideThemes[key as SlideThemeKey] : undefined;
}

export function newSheetBody(key: string, template = false): SheetBody {
  const preset = sheetPresets.find((p) => p.key === key) ?? sheetPresets[0];
  const seed = template ? (preset.seed ?? []) : [];
  const h = preset.headers.length;
  const cols = h === 0 ? 6 : Math.max(h, 6);
  const rows = h > 0 ? Math.max(24, seed.length + 12) : 24;
  const colWidths = Array.from({ length: cols }, (_, i) => preset.widths?.[i] ?? 116);
  const rowHeights = Array.from({ length: rows }, () => 30);
  const cells: Record<string, string> = {};
  preset.headers.forEach((header, i) => {
    cells[cellKey(i, 1)] = header;
  });
  seed.forEach((row, r) => {
    row.forEach((value, c) => {
      if (value !== '') cells[cellKey(c, r + 2)] = value;
    });
  });
  return { cols, rows, colWidths, rowHeights, cells };
}

export type TextElementInit = Partial<SlideElement> & Pick<SlideElement, 'text' | 'y'>;

/** A text element with the deck defaults, the given members set over them. */
export function textElement(members: TextElementInit): SlideElement {
  return {
    id: nextDeckId((v) => `e${v}x`),
    type: 'text',
    x: 8,
    w: 84,
    size: 32,
    weight: 400,
    color: '',
    align: 'left',
    ...members,
  } as SlideElement;
}

export function newSlide(theme: string): Slide {
  return { id: nextDeckId((v) => `s${v}n`), bg: themeOf(theme)?.bg ?? '#ffffff', elements: [] };
}

export function newTextBox(theme: string): SlideElement {
  return textElement({
    text: 'Text',
    x: 30,
    y: 44,
    w: 40,
    size: 32,
    weight: 400,
    color: themeOf(theme)?.ink ?? '#16161a',
    align: 'center',
  });
}

type Colour = 'ink' | 'accent';
type ElementSpec = Omit<TextElementInit, 'color'> & { color: Colour };

const t = (
  text: string, x: number, y: number, w: number, size: number, weight: number,
  color: Colour, align: SlideElement['align'], more: Pick<SlideElement, 'italic'> = {},
): ElementSpec => ({ text, x, y, w, size, weight, color, align, ...more });

const blankSlides: ElementSpec[][] = [
  [t('', 8, 40, 84, 60, 700, 'ink', 'center'), t('', 8, 60, 84, 26, 400, 'accent', 'center')],
];

const templateSlides: Record<string, ElementSpec[][]> = {
  presentation: [
    [
      t('Presentation title', 8, 40, 84, 60, 700, 'ink', 'center'),
      t('Your name · Today', 8, 60, 84, 26, 400, 'accent', 'center'),
    ],
    [
      t('A point worth making', 8, 12, 84, 40, 700, 'ink', 'left'),
      t('• First supporting idea\n• Second supporting idea\n• Third supporting idea', 8, 32, 84, 28, 400, 'ink', 'left'),
    ],
  ],
  sermon: [
    [
      t('Walk in the Light', 8, 38, 84, 60, 700, 'ink', 'center'),
      t('John 8', 8, 58, 84, 26, 400, 'accent', 'center'),
    ],
    [
      t('\u201CI am the light of the world; whoever follows me will never walk in darkness.\u201D', 12, 30, 76, 40, 400, 'ink', 'center', { italic: true }),
      t('\u2014 John 8:12', 12, 76, 76, 22, 400, 'accent', 'center'),
    ],
  ],
  resume: [
    [
      t('Your Name', 8, 16, 60, 54, 700, 'ink', 'left'),
      t('Role · City · you@example.com', 8, 30, 60, 22, 400, 'accent', 'left'),
      t('Experience', 8, 44, 84, 26, 700, 'ink', 'left'),
      t('Company — Title (2022–Present)\nWhat you did and the impact it had.', 8, 52, 84, 20, 400, 'ink', 'left'),
    ],
  ],
  magazine: [
    [
      t('THE FEATURE', 8, 12, 84, 24, 700, 'accent', 'left'),
      t('A bold headline that fills the page', 8, 30, 84, 64, 700, 'ink', 'left'),
      t('A standfirst paragraph that sets up the story beneath the headline.', 8, 72, 64, 22, 400, 'ink', 'left'),
    ],
  ],
};

export function newSlidesBody(key: string, template = false): DeckBody {
  const preset = slidePresets.find((p) => p.key === key) ?? slidePresets[0];
  const theme = slideThemes[preset.theme];
  const layouts = template ? templateSlides[preset.key] : blankSlides;
  const slides = layouts.map((elements): Slide => {
    // A slide's elements take their ids before the slide itself.
    const made = elements.map(({ color, ...fields }) => textElement({ ...fields, color: theme[color] }));
    return { id: nextDeckId((v) => `s${v}`), bg: theme.bg, elements: made };
  });
  return { theme: preset.theme, font: theme.font, slides };
}

/** The presets an app home offers for a new document. */
export function presetsForApp(app: string): readonly AppPreset[] {
  switch (app) {
    case 'lettra':
      return documentPresets;
    case 'ravelle':
      return slidePresets;
    case 'tallix':
      return sheetPresets;
    default:
      return [];
  }
}

/** The presets an app home offers as templates (for Tallix only those with sample rows). */
export function templatesForApp(app: string): readonly AppPreset[] {
  if (app === 'tallix') return sheetPresets.filter((p) => (p.seed?.length ?? 0) > 0);
  return presetsForApp(app);
}
