// The font families the editors offer: three system families and the web
// families of the font service, by category. The order is the picker's order.

export type FontCategory = 'system' | 'sans' | 'serif' | 'display' | 'mono' | 'handwriting';
export type FontTab = 'all' | FontCategory;

export interface FontEntry {
  family: string;
  category: FontCategory;
}

/** The picker's tabs, in order. */
export const fontCategories: readonly FontTab[] = ['all', 'system', 'sans', 'serif', 'display', 'mono', 'handwriting'];

export const fontCategoryLabels: Readonly<Record<FontCategory, string>> = {
  system: 'System',
  sans: 'Sans',
  serif: 'Serif',
  display: 'Display',
  mono: 'Mono',
  handwriting: 'Handwriting',
};

export const fontTabLabel = (tab: FontTab): string => (tab === 'all' ? 'All' : fontCategoryLabels[tab]);

export const SYSTEM_UI = 'System UI';
export const SYSTEM_SERIF = 'System Serif';
export const SYSTEM_MONO = 'System Mono';

export const systemFonts: readonly FontEntry[] = [SYSTEM_UI, SYSTEM_SERIF, SYSTEM_MONO].map((family) => ({
  family,
  category: 'system' as const,
}));

const webFamilies: Record<Exclude<FontCategory, 'system'>, readonly string[]> = {
  sans: [
    'Inter', 'Roboto', 'Open Sans', 'Lato', 'Montserrat', 'Poppins', 'Source Sans 3', 'Raleway', 'PT Sans',
    'Noto Sans', 'Nunito', 'Nunito Sans', 'Ubuntu', 'Work Sans', 'Fira Sans', 'Hind', 'Dosis', 'Oswald',
    'Quicksand', 'Manrope', 'IBM Plex Sans', 'Outfit', 'Plus Jakarta Sans', 'DM Sans', 'Karla', 'Heebo',
    'Catamaran', 'Mulish', 'Be Vietnam Pro', 'Public Sans', 'Geist', 'Schibsted Grotesk', 'Onest', 'Figtree',
    'Geologica', 'Sora', 'Urbanist', 'Albert Sans', 'Asap', 'Cabin', 'Comfortaa', 'Hanken Grotesk', 'Inter Tight',
    'Jost', 'Kanit', 'League Spartan', 'Libre Franklin', 'M PLUS Rounded 1c', 'Maven Pro', 'Pathway Extreme',
    'Prompt', 'Questrial', 'Rubik', 'Saira', 'Spline Sans', 'Titillium Web', 'Tomorrow', 'Uchen',
  ],
  serif: [
    'Merriweather', 'Playfair Display', 'Lora', 'Crimson Text', 'Roboto Slab', 'PT Serif', 'Source Serif 4',
    'Cormorant', 'Cormorant Garamond', 'EB Garamond', 'Bitter', 'Libre Caslon Text', 'Spectral', 'Cardo',
    'Libre Bodoni', 'Newsreader', 'Inria Serif', 'Petrona', 'Frank Ruhl Libre', 'Bricolage Grotesque',
    'Crimson Pro', 'Vollkorn', 'Yeseva One', 'Sorts Mill Goudy', 'Old Standard TT', 'Cinzel', 'Marcellus', 'Tinos',
    'Quattrocento', 'Domine', 'Faustina', 'Gentium Plus', 'Habibi', 'Italiana', 'Libre Baskerville', 'Lusitana',
  ],
  display: [
    'Bebas Neue', 'Anton', 'Righteous', 'Lobster', 'Fredoka', 'Bungee', 'Limelight', 'Press Start 2P',
    'Black Ops One', 'Russo One', 'Squada One', 'Sigmar One', 'Faster One', 'Audiowide', 'Monoton',
    'Permanent Marker', 'Alfa Slab One', 'Rampart One', 'Honk', 'Bowlby One', 'Gorditas', 'Rye', 'Ribeye Marrow',
    'Vampiro One', 'UnifrakturCook', 'Special Elite', 'Codystar', 'Major Mono Display', 'Big Shoulders Display',
    'Climate Crisis',
  ],
  mono: [
    'JetBrains Mono', 'Fira Code', 'Source Code Pro', 'Roboto Mono', 'IBM Plex Mono', 'Space Mono', 'Inconsolata',
    'Cascadia Code', 'Geist Mono', 'Azeret Mono', 'Anonymous Pro', 'Cousine', 'DM Mono', 'Nova Mono',
    'Overpass Mono', 'PT Mono', 'Red Hat Mono', 'Share Tech Mono', 'Ubuntu Mono', 'VT323',
  ],
  handwriting: [
    'Caveat', 'Dancing Script', 'Pacifico', 'Indie Flower', 'Kalam', 'Patrick Hand', 'Sacramento', 'Satisfy',
    'Shadows Into Light', 'Amatic SC', 'Architects Daughter', 'Coming Soon', 'Gloria Hallelujah', 'Handlee',
    'Homemade Apple', 'Just Another Hand', 'La Belle Aurore', 'Marck Script', 'Reenie Beanie', 'Rock Salt',
    'Sue Ellen Francisco', 'Walter Turncoat', 'Yellowtail', 'Allura', 'Tangerine', 'Cookie', 'Great Vibes',
  ],
};

export const fontCatalogue: readonly FontEntry[] = [
  ...systemFonts,
  ...(['sans', 'serif', 'display', 'mono', 'handwriting'] as const).flatMap((category) =>
    webFamilies[category].map((family) => ({ family, category })),
  ),
];

const SYSTEM_STACKS: Readonly<Record<string, string>> = {
  [SYSTEM_UI]: '-apple-system, "Segoe UI", Inter, system-ui, sans-serif',
  [SYSTEM_SERIF]: '"Iowan Old Style", Georgia, "Times New Roman", serif',
  [SYSTEM_MONO]: '"SF Mono", "JetBrains Mono", Consolas, monospace',
};

export const isSystemFont = (family: string): boolean => Object.hasOwn(SYSTEM_STACKS, family);

/** The CSS family list a family is displayed with; every web family falls back to sans-serif. */
export function fontStack(family: string): string {
  return SYSTEM_STACKS[family] ?? `'${family}', sans-serif`;
}

/** The entries a picker shows for a tab and a query (matched without case, not trimmed). */
export function shownFonts(tab: FontTab, query: string): FontEntry[] {
  const needle = query.toLowerCase();
  return fontCatalogue.filter(
    (entry) => (tab === 'all' || entry.category === tab) && (!needle || entry.family.toLowerCase().includes(needle)),
  );
}
