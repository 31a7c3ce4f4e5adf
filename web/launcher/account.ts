// The linked account as the office home reads it. Linking and the token's
// secret-store half arrive with the link dialog; until then this reads the
// stored record alone, so a linked desktop still shows its chip.
import type { ComponentType } from 'react';
import { getSettingsStore } from '../documents';

export interface Account {
  id: string;
  email: string;
  name: string;
  jwt: string;
  linkedAt: number;
}

export interface LinkDialogProps {
  onLinked: (account: Account) => void;
  onCancel: () => void;
}

/** The link dialog, once it exists; "Sign in" opens nothing before that. */
export const LinkDialog: ComponentType<LinkDialogProps> | null = null;

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** The stored account, or null when none is stored or the store cannot be read. */
export async function loadAccount(): Promise<Account | null> {
  try {
    const store = await getSettingsStore();
    const record = await store.get('account');
    if (!record || typeof record !== 'object') return null;
    const r = record as Record<string, unknown>;
    return {
      id: text(r.id),
      email: text(r.email),
      name: text(r.name),
      jwt: '',
      linkedAt: typeof r.linkedAt === 'number' ? r.linkedAt : 0,
    };
  } catch {
    return null;
  }
}

/** Forgets the account on this desktop; never rejects. */
export async function signOut(): Promise<void> {
  try {
    const store = await getSettingsStore();
    void store.delete('account').catch(() => undefined);
  } catch {
    // Nothing stored, nothing to forget.
  }
}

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
