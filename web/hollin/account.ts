// The linked account: the only code that reads or writes the settings key `account`.
// The record lives in the settings store without its token; the token lives in the
// system's secret store, through the host, and never in settings.json.
import { clearAccountToken, loadAccountToken, storeAccountToken, validateJwt, type TokenPlace } from '../host/native';
import { getSettingsStore } from '../documents/settings';

export interface Account {
  id: string;
  email: string;
  name: string;
  jwt: string;
  /** Whole seconds since the Unix epoch. */
  linkedAt: number;
  /** Set when no secret store took the token: it lasts only until the program ends. */
  tokenForThisRunOnly?: true;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** The record as settings.json keeps it: never the token. */
function recordOf(account: Pick<Account, 'id' | 'email' | 'name' | 'linkedAt'>) {
  return { id: account.id, email: account.email, name: account.name, linkedAt: account.linkedAt };
}

async function keepToken(jwt: string): Promise<TokenPlace> {
  try {
    return await storeAccountToken(jwt);
  } catch {
    return 'memory'; // not kept by the host at all: only this page holds it
  }
}

/** Checks the token with the backend, stores the account and answers it; rejects with the check's failure. */
export async function linkAccount(token: string): Promise<Account> {
  const checked = await validateJwt(token);
  const account: Account = {
    id: text(checked?.id),
    email: text(checked?.email),
    name: text(checked?.name),
    jwt: token,
    linkedAt: Math.floor(Date.now() / 1000),
  };
  const place = await keepToken(token);
  if (place !== 'keyring') account.tokenForThisRunOnly = true;
  try {
    const store = await getSettingsStore();
    void store.set('account', recordOf(account)).catch(() => undefined);
  } catch {
    // The account still works for this surface; the store is read again next time.
  }
  return account;
}

/** The linked account with its token, or null; never rejects. */
export async function loadAccount(): Promise<Account | null> {
  try {
    const store = await getSettingsStore();
    const record = await store.get('account');
    if (!record || typeof record !== 'object' || Array.isArray(record)) return null;
    const r = record as Record<string, unknown>;
    const account: Account = {
      id: text(r.id),
      email: text(r.email),
      name: text(r.name),
      jwt: '',
      linkedAt: typeof r.linkedAt === 'number' && Number.isFinite(r.linkedAt) ? Math.floor(r.linkedAt) : 0,
    };
    if ('jwt' in r) {
      // An older version kept the token in the clear: move it out of the file.
      const token = text(r.jwt);
      if (!token) return null;
      const place = await keepToken(token);
      if (place !== 'keyring') account.tokenForThisRunOnly = true;
      await store.set('account', recordOf(account));
      account.jwt = token;
      return account;
    }
    const token = await loadAccountToken();
    if (typeof token !== 'string' || !token) return null;
    account.jwt = token;
    return account;
  } catch {
    return null;
  }
}

/** Forgets the account on this desktop, record and token; never rejects. */
export async function signOut(): Promise<void> {
  try {
    const store = await getSettingsStore();
    void store.delete('account').catch(() => undefined);
  } catch {
    // Nothing stored, nothing to forget.
  }
  try {
    await clearAccountToken();
  } catch {
    // No secret store: nothing kept there.
  }
}
