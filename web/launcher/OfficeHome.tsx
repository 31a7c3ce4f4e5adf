import { useEffect, useState } from 'react';
import { DocumentKinds, isDocumentKind, loadRecents, relativeTime } from '../documents/model';
import { deployment } from '../documents/deployment';
import { openExternal } from '../host/native';
import type { RecentEntry } from '../documents/types';
import { AccountChip } from './AccountChip';
import type { AccountLink, LinkedAccount } from './account';
import { AppMark } from '../catalogue/AppMark';
import { AppCatalogue, appOfKind } from '../catalogue/catalogue';
import { greetingAt } from './greeting';
import { MagnifierIcon } from '../editor-kit/icons';
import { officeRecents, shownTitle } from './recents';
import type { AppSlug } from './types';
import './OfficeHome.css';

export interface OfficeHomeProps {
  onOpenLocal: (path: string) => void;
  onLaunch: (app: AppSlug) => void;
  accountLink: AccountLink;
}

const TILE_APPS: readonly AppSlug[] = ['lettra', 'ravelle', 'tallix', 'hollin'];

const nounOf = (kind: unknown) => (isDocumentKind(kind) ? DocumentKinds[kind].noun : '');

/** The launcher: greeting, app tiles, recents across the suite and the account. */
export function OfficeHome({ onOpenLocal, onLaunch, accountLink }: OfficeHomeProps) {
  const { Dialog: LinkDialog } = accountLink;
  const [recents, setRecents] = useState<RecentEntry[]>([]);
  const [query, setQuery] = useState('');
  const [account, setAccount] = useState<LinkedAccount | null>(null);
  const [linkOpen, setLinkOpen] = useState(false);

  useEffect(() => {
    let live = true;
    loadRecents().then(
      (list) => live && setRecents(list),
      () => undefined, // an unreadable store leaves the section hidden
    );
    accountLink.load().then((a) => live && setAccount(a));
    return () => {
      live = false;
    };
  }, [accountLink]);

  const shown = officeRecents(recents, query);

  return (
    <div className="office-home">
      <header className="oh-bar">
        <label className="search">
          <MagnifierIcon size={16} />
          <input
            value={query}
            placeholder="Search recents and apps"
            aria-label="Search recents and apps"
            spellCheck={false}
            onChange={(e) => setQuery(e.target.value)}
          />
        </label>
        <div className="spacer" />
        <button type="button" className="icon-btn" title="Jotta" aria-label="Jotta" onClick={() => onLaunch('jotta')}>
          <AppMark app="jotta" size={24} />
        </button>
        {account ? (
          <AccountChip
            account={account}
            onOpenWeb={() => void openExternal(`${deployment.webOfficeUrl}/home`)}
            onRelink={() => setLinkOpen(true)}
            onSignOut={async () => {
              await accountLink.signOut();
              setAccount(null);
            }}
          />
        ) : (
          <button
            type="button"
            className="btn sm"
            title="Link this desktop to your Marlune account"
            onClick={() => setLinkOpen(true)}
          >
            Sign in
          </button>
        )}
      </header>

      <div className="oh-wrap">
        <div className="greeting">{greetingAt(new Date())}</div>
        <h1 className="title">Marlune</h1>
        <p className="sub">Pick an app to get to work. Each one opens in its own tab.</p>

        <div className="oh-grid">
          {TILE_APPS.map((app) => (
            <button type="button" key={app} className="oh-tile" onClick={() => onLaunch(app)}>
              <span className="oh-mark">
                <AppMark app={app} size={64} />
              </span>
              <span className="oh-name">{AppCatalogue[app].name}</span>
              <span className="oh-tag">{AppCatalogue[app].tagline}</span>
            </button>
          ))}
        </div>

        {shown.length > 0 && (
          <section>
            <div className="section-h">
              <h2>Recent across the suite</h2>
            </div>
            <ul className="oh-recents">
              {shown.map((entry) => (
                <li key={entry.id}>
                  <button type="button" className="oh-recent" onClick={() => onOpenLocal(entry.path)}>
                    <span className="oh-rmark">
                      <AppMark app={appOfKind(entry.kind) ?? ''} size={28} />
                    </span>
                    <span className="oh-rmeta">
                      <span className="oh-rt">{shownTitle(entry)}</span>
                      <span className="oh-rs">{`${nounOf(entry.kind)} · ${relativeTime(entry.updated)}`}</span>
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          </section>
        )}
      </div>

      {linkOpen && (
        <LinkDialog
          onLinked={(a) => {
            setAccount(a);
            setLinkOpen(false);
          }}
          onCancel={() => setLinkOpen(false)}
        />
      )}
    </div>
  );
}
