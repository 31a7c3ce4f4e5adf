import './shell/base.css';
import './shell/shell.css';
import { lazy, type ComponentType } from 'react';
import { createRoot } from 'react-dom/client';
import { AppHome } from './launcher/AppHome';
import { CommandPalette } from './launcher/CommandPalette';
import { OfficeHome } from './launcher/OfficeHome';
import { Onboarding } from './launcher/Onboarding';
import { AppRoot } from './shell/AppRoot';
import { RenderErrorBoundary, rootOptions } from './shell/ErrorBoundary';
import { placeholderSurfaces, SurfacesProvider, type SurfaceComponents } from './shell/surfaceComponents';

// A surface whose code is fetched the first time a tab shows it: the launcher and
// the app homes start without parsing the editors.
function onFirstUse<K extends keyof SurfaceComponents>(load: () => Promise<Record<K, SurfaceComponents[K]>>, name: K) {
  return lazy(async () => ({ default: (await load())[name] as ComponentType<object> })) as unknown as SurfaceComponents[K];
}

// The page entry wires the apps into the shell; surfaces not listed here show
// their placeholder until their app is built.
const surfaces: SurfaceComponents = {
  ...placeholderSurfaces,
  OfficeHome,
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
  createRoot(root, rootOptions).render(
    <RenderErrorBoundary>
      <SurfacesProvider value={surfaces}>
        <AppRoot />
      </SurfacesProvider>
    </RenderErrorBoundary>,
  );
}
