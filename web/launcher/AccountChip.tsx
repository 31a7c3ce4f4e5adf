import { useState } from 'react';
import { accountInitial, accountLabel, type LinkedAccount } from './account';

export interface AccountChipProps {
  account: LinkedAccount;
  onOpenWeb: () => void;
  onRelink: () => void;
  onSignOut: () => Promise<void>;
}

/** The signed-in chip of the office home, with its menu. */
export function AccountChip({ account, onOpenWeb, onRelink, onSignOut }: AccountChipProps) {
  const [menuOpen, setMenuOpen] = useState(false);
  return (
    <div className="oh-acct-wrap">
      <button
        type="button"
        className="oh-acct"
        title={account.email}
        aria-haspopup="menu"
        aria-expanded={menuOpen}
        onClick={() => setMenuOpen((o) => !o)}
      >
        <span className="oh-acct-avatar" aria-hidden="true">
          {accountInitial(account)}
        </span>
        <span className="oh-acct-meta">
          <span className="oh-acct-name">{accountLabel(account)}</span>
          <span className="oh-acct-tag">Signed in</span>
        </span>
      </button>
      {menuOpen && (
        <div className="oh-acct-menu" role="menu" onMouseLeave={() => setMenuOpen(false)}>
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              onOpenWeb();
              setMenuOpen(false);
            }}
          >
            Open account on the web
          </button>
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              setMenuOpen(false);
              onRelink();
            }}
          >
            Re-link account
          </button>
          <button
            type="button"
            role="menuitem"
            className="oh-acct-out"
            onClick={async () => {
              await onSignOut();
              setMenuOpen(false);
            }}
          >
            Sign out of this desktop
          </button>
        </div>
      )}
    </div>
  );
}
