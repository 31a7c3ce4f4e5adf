import { memo, Suspense } from 'react';
import type { Document, DocumentOf } from '../documents/types';
import type { AppSlug } from '../catalogue/catalogue';
import { SurfaceLoading } from './Loading';
import type { Tab } from './tabSurface';
import { useSurfaces } from './surfaceComponents';
import type { Theme } from './theme';

/** The App root's actions as the surfaces get them; stable for the page's life. */
export interface SurfaceActions {
  openApp(app: AppSlug): void;
  openPath(path: string): void;
  openDocument(doc: Document): void;
  newDocument(app: AppSlug, presetKey: string, template: boolean): void;
  goBack(tabId: string): void;
  setTheme(theme: Theme): void;
}

interface TabPaneProps {
  tab: Tab;
  theme: Theme;
  actions: SurfaceActions;
}

/**
 * One tab's surface. Memoised so a change in one tab does not redraw the others;
 * surfaces whose code loads on first use show a loading pane until it arrives.
 */
export const TabPane = memo(function TabPane(props: TabPaneProps) {
  return (
    <Suspense fallback={<SurfaceLoading />}>
      <SurfaceBody {...props} />
    </Suspense>
  );
});

function SurfaceBody({ tab, theme, actions }: TabPaneProps) {
  const c = useSurfaces();
  const { surface } = tab;
  const themed = { theme, onSetTheme: actions.setTheme };

  switch (surface.kind) {
    case 'office-home':
      return <c.OfficeHome onOpenLocal={actions.openPath} onLaunch={actions.openApp} />;
    case 'app-home':
      switch (surface.app) {
        case 'jotta':
          return <c.NotesHome {...themed} />;
        case 'hollin':
          return <c.FileBrowser {...themed} onOpenDoc={actions.openDocument} />;
        default: {
          const app = surface.app;
          return (
            <c.AppHome
              app={app}
              {...themed}
              onNew={(presetKey, template) => actions.newDocument(app, presetKey, template)}
              onOpen={actions.openPath}
              onOpenDoc={actions.openDocument}
            />
          );
        }
      }
  }

  // Back acts on the editor's own tab, whichever tab is active when it arrives.
  const editor = { onBack: () => actions.goBack(tab.id), onOpenDoc: actions.openDocument };
  switch (surface.kind) {
    case 'lettra':
      return <c.DocumentEditor doc={surface.doc as DocumentOf<'lettra'>} {...editor} />;
    case 'tallix':
      return <c.SheetEditor doc={surface.doc as DocumentOf<'tallix'>} {...editor} />;
    case 'ravelle':
      return <c.SlidesEditor doc={surface.doc as DocumentOf<'ravelle'>} {...editor} />;
    case 'note':
      return <c.NoteEditor doc={surface.doc as DocumentOf<'note'>} {...editor} />;
  }
}
