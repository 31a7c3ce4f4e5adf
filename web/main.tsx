import './shell/base.css';
import './shell/shell.css';
import { lazy, type ComponentType } from 'react';
import { createRoot } from 'react-dom/client';
import { loadStartupFonts } from './editor-kit/fonts/webFonts';
import type { AccountLink } from './launcher/account';
import { AppHome } from './launcher/AppHome';
import { CommandPalette } from './launcher/CommandPalette';
// In this order the link dialog's rules keep their place in the page's one stylesheet.
import { loadAccount, signOut } from './hollin/account';
import { LinkDialog } from './hollin/LinkDialog';
import { OfficeHome, type OfficeHomeProps } from './launcher/OfficeHome';
import { Onboarding } from './launcher/Onboarding';
import { AppRoot } from './shell/AppRoot';
import { RenderErrorBoundary, rootOptions } from './shell/ErrorBoundary';
import { placeholderSurfaces, SurfacesProvider, type SurfaceComponents } from './shell/surfaceComponents';

// A surface whose code is fetched the first time a tab shows it: the launcher and
// the app homes start without parsing the editors.
function onFirstUse<K extends keyof SurfaceComponents>(load: () => Promise<Record<K, SurfaceComponents[K]>>, name: K) {
  return lazy(async () => ({ default: (await load())[name] as ComponentType<object> })) as unknown as SurfaceComponents[K];
}

// The office home offers Hollin's account link without importing Hollin.
const accountLink: AccountLink = { load: loadAccount, signOut, Dialog: LinkDialog };

function LinkedOfficeHome(props: Omit<OfficeHomeProps, 'accountLink'>) {
  return <OfficeHome {...props} accountLink={accountLink} />;
}

// The page entry wires the apps into the shell; surfaces not listed here show
// their placeholder until their app is built.
const surfaces: SurfaceComponents = {
  ...placeholderSurfaces,
  OfficeHome: LinkedOfficeHome,
  AppHome,
  CommandPalette,
  Onboarding,
  DocumentEditor: onFirstUse(() => import('./lettra/DocumentEditor'), 'DocumentEditor'),
  SlidesEditor: onFirstUse(() => import('./ravelle/SlidesEditor'), 'SlidesEditor'),
  NotesHome: onFirstUse(() => import('./jotta/NotesHome'), 'NotesHome'),
  NoteEditor: onFirstUse(() => import('./jotta/NoteEditor'), 'NoteEditor'),
  SheetEditor: onFirstUse(() => import('./tallix/SheetEditor'), 'SheetEditor'),
  FileBrowser: onFirstUse(() => import('./hollin/FileBrowser'), 'FileBrowser'),
};

const root = document.getElementById('root');
if (root) {
  // The start-up faces are asked for before anything else, the settings included.
  loadStartupFonts();
  createRoot(root, rootOptions).render(
    <RenderErrorBoundary>
      <SurfacesProvider value={surfaces}>
        <AppRoot />
      </SurfacesProvider>
    </RenderErrorBoundary>,
  );
}
