// The top of the presentation editor: the tab row (Back, the preset badge, the
// five tabs, the title, Hollinet and the save status) over the groups of the
// open tab. It holds no deck state: every control calls one member of `actions`.
import { memo, useState } from 'react';
import type { DeckBody, Slide } from '../documents/types';
import { Ribbon } from '../editor-kit/ribbon/Ribbon';
import type { SlidesActions } from './actions';
import { HomeTab } from './HomeTab';
import { DesignTab, InsertTab, PresentTab, ViewTab } from './OtherTabs';

export type RibbonTab = 'home' | 'insert' | 'design' | 'view' | 'present';
const TABS: readonly RibbonTab[] = ['home', 'insert', 'design', 'view', 'present'];

export interface PresentationRibbonProps {
  title: string;
  onTitleChange: (text: string) => void;
  presetLabel: string;
  themeAccent: string;
  status: string;
  body: DeckBody;
  cur: number;
  slide: Slide | undefined;
  actions: SlidesActions;
}

/** Redrawn only when what it shows changes: presenting or typing notes leaves it as it is. */
export const PresentationRibbon = memo(function PresentationRibbon(props: PresentationRibbonProps) {
  const { title, onTitleChange, presetLabel, themeAccent, status, body, cur, slide, actions } = props;
  const [tab, setTab] = useState<RibbonTab>('home');
  const [custom, setCustom] = useState(false);
  return (
    <Ribbon
      onBack={actions.back}
      badge={presetLabel}
      accent={themeAccent}
      tabs={TABS}
      tab={tab}
      onTab={setTab}
      title={title}
      titlePlaceholder="Untitled presentation"
      onTitleChange={onTitleChange}
      end={
        <>
          <button type="button" className="rb-link" onClick={actions.cloudSync}>
            Hollinet
          </button>
          <span className="rb-status" role="status">
            {status}
          </span>
        </>
      }
    >
      {tab === 'home' && <HomeTab slides={body.slides} cur={cur} actions={actions} />}
      {tab === 'insert' && <InsertTab slide={slide} actions={actions} custom={custom} onToggleCustom={() => setCustom((c) => !c)} />}
      {tab === 'design' && <DesignTab body={body} actions={actions} />}
      {tab === 'view' && <ViewTab />}
      {tab === 'present' && <PresentTab actions={actions} />}
    </Ribbon>
  );
});
