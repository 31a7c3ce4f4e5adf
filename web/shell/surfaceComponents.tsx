import { createContext, useContext, useEffect, type ComponentType } from 'react';
import type { Document, DocumentOf } from '../documents/types';
import type { AppSlug } from '../catalogue/catalogue';
import { Placeholder } from './Placeholder';
import type { Theme } from './theme';

// The components the App root mounts in its tabs. The shell never imports an
// app: the page entry hands them in here, and anything not handed in shows a
// plain placeholder carrying the app's mark.

export interface EditorProps<D extends Document = Document> {
  doc: D;
  onBack: () => void;
  onOpenDoc: (doc: Document) => void;
}

export interface ThemedProps {
  theme: Theme;
  onSetTheme: (theme: Theme) => void;
}

export interface SurfaceComponents {
  OfficeHome: ComponentType<{ onOpenLocal: (path: string) => void; onLaunch: (app: AppSlug) => void }>;
  AppHome: ComponentType<
    ThemedProps & {
      app: AppSlug;
      onNew: (presetKey: string, template: boolean) => void;
      onOpen: (path: string) => void;
      onOpenDoc: (doc: Document) => void;
    }
  >;
  NotesHome: ComponentType<ThemedProps>;
  FileBrowser: ComponentType<ThemedProps & { onOpenDoc: (doc: Document) => void }>;
  DocumentEditor: ComponentType<EditorProps<DocumentOf<'lettra'>>>;
  SheetEditor: ComponentType<EditorProps<DocumentOf<'tallix'>>>;
  SlidesEditor: ComponentType<EditorProps<DocumentOf<'ravelle'>>>;
  NoteEditor: ComponentType<EditorProps<DocumentOf<'note'>>>;
  CommandPalette: ComponentType<{
    onOpenApp: (app: AppSlug) => void;
    onOpenPath: (path: string) => void;
    onToggleTheme: () => void;
    onPickOpen: () => void;
  }>;
  Onboarding: ComponentType<{ onTheme: (look: Theme | 'system') => void; onDone: () => void }>;
}

const editorPlaceholder = (app: AppSlug) =>
  function EditorPlaceholder({ doc, onBack }: EditorProps) {
    return <Placeholder app={app} doc={doc} onBack={onBack} />;
  };

export const placeholderSurfaces: SurfaceComponents = {
  OfficeHome: () => <div className="office-home" />,
  AppHome: ({ app }) => <Placeholder app={app} />,
  NotesHome: () => <Placeholder app="jotta" />,
  FileBrowser: () => <Placeholder app="hollin" />,
  DocumentEditor: editorPlaceholder('lettra'),
  SheetEditor: editorPlaceholder('tallix'),
  SlidesEditor: editorPlaceholder('ravelle'),
  NoteEditor: editorPlaceholder('jotta'),
  CommandPalette: () => null,
  Onboarding: function SkipOnboarding({ onDone }) {
    useEffect(onDone, [onDone]);
    return null;
  },
};

const SurfacesContext = createContext<SurfaceComponents>(placeholderSurfaces);

export const SurfacesProvider = SurfacesContext.Provider;

export function useSurfaces(): SurfaceComponents {
  return useContext(SurfacesContext);
}
