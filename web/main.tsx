import './shell/base.css';
import './shell/shell.css';
import { createRoot } from 'react-dom/client';
import { AppHome } from './launcher/AppHome';
import { CommandPalette } from './launcher/CommandPalette';
import { OfficeHome } from './launcher/OfficeHome';
import { Onboarding } from './launcher/Onboarding';
import { DocumentEditor } from './lettra/DocumentEditor';
import { AppRoot } from './shell/AppRoot';
import { SheetEditor } from './tallix/SheetEditor';
import { RenderErrorBoundary, rootOptions } from './shell/ErrorBoundary';
import { placeholderSurfaces, SurfacesProvider, type SurfaceComponents } from './shell/surfaces';

// The page entry wires the apps into the shell; surfaces not listed here show
// their placeholder until their app is built.
const surfaces: SurfaceComponents = {
  ...placeholderSurfaces,
  OfficeHome,
  AppHome,
  CommandPalette,
  Onboarding,
  DocumentEditor,
  SheetEditor,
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
