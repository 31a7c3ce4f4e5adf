// The linked account as the office home uses it: the account functions and the link
// dialog live with Hollin's account code; the chip's own texts are worked out here.
import type { Account } from '../hollin/account';

export { LinkDialog, type LinkDialogProps } from '../hollin/LinkDialog';
export { linkAccount, loadAccount, signOut, type Account } from '../hollin/account';

/** The name on the chip: the account's name, else the e-mail address before its first "@". */
export function accountLabel(account: Pick<Account, 'name' | 'email'>): string {
  if (account.name) return account.name;
  const at = account.email.indexOf('@');
  return at < 0 ? account.email : account.email.slice(0, at);
}

/** The avatar's letter: first of name, e-mail, "?" that is not empty, trimmed, upper-cased. */
export function accountInitial(account: Pick<Account, 'name' | 'email'>): string {
  const source = (account.name || account.email || '?').trim();
  const first = Array.from(source)[0] ?? '';
  return first.toUpperCase();
}
