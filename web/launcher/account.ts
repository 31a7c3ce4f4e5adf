// The linked account as the office home shows it. The account's record, its token
// and the link dialog are Hollin's; the page entry hands them in as an AccountLink,
// so the launcher imports no app. The chip's own texts are worked out here.
import type { ComponentType } from 'react';

/** What the office home shows of the linked account. */
export interface LinkedAccount {
  name: string;
  email: string;
}

/** What the office home needs of the account link. */
export interface AccountLink {
  /** The linked account, or null; never rejects. */
  load(): Promise<LinkedAccount | null>;
  /** Forgets the account on this desktop; never rejects. */
  signOut(): Promise<void>;
  /** Links this desktop to an account. */
  Dialog: ComponentType<{ onLinked: (account: LinkedAccount) => void; onCancel: () => void }>;
}

/** The name on the chip: the account's name, else the e-mail address before its first "@". */
export function accountLabel(account: LinkedAccount): string {
  if (account.name) return account.name;
  const at = account.email.indexOf('@');
  return at < 0 ? account.email : account.email.slice(0, at);
}

/** The avatar's letter: first of name, e-mail, "?" that is not empty, trimmed, upper-cased. */
export function accountInitial(account: LinkedAccount): string {
  const source = (account.name || account.email || '?').trim();
  const first = Array.from(source)[0] ?? '';
  return first.toUpperCase();
}
