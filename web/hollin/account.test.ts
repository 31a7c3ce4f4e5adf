import { beforeEach, describe, expect, it, vi } from 'vitest';

// The settings store and the host's token commands, in memory.
const host = vi.hoisted(() => ({
  values: new Map<string, unknown>(),
  storeFails: false,
  token: null as string | null,
  place: 'keyring' as 'keyring' | 'memory' | 'reject',
  check: vi.fn(async (jwt: string): Promise<unknown> => ({ email: 'ada@example.com', id: `u-${jwt}`, name: 'Ada' })),
  cleared: 0,
}));
vi.mock('../documents/settings', async (importOriginal) => {
  const real = await importOriginal<typeof import('../documents/settings')>();
  const store = {
    get: async (key: string) => host.values.get(key),
    set: async (key: string, value: unknown) => void host.values.set(key, JSON.parse(JSON.stringify(value))),
    delete: async (key: string) => host.values.delete(key),
  };
  return {
    ...real,
    getSettingsStore: async () => {
      if (host.storeFails) throw 'store unavailable';
      return store;
    },
  };
});
vi.mock('../host/native', async (importOriginal) => {
  const real = await importOriginal<typeof import('../host/native')>();
  return {
    ...real,
    validateJwt: (jwt: string) => host.check(jwt),
    storeAccountToken: async (jwt: string) => {
      if (host.place === 'reject') throw 'store_account_token is not available in this build';
      host.token = jwt;
      return host.place;
    },
    loadAccountToken: async () => host.token,
    clearAccountToken: async () => {
      host.cleared++;
      host.token = null;
      return null;
    },
  };
});

import { linkAccount, loadAccount, signOut } from './account';

beforeEach(() => {
  host.values = new Map();
  host.storeFails = false;
  host.token = null;
  host.place = 'keyring';
  host.cleared = 0;
  host.check.mockClear();
});

describe('linkAccount', () => {
  it('stores the record without the token and the token in the secret store', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_700_000_123_999);
    const account = await linkAccount('tok');
    vi.restoreAllMocks();
    expect(account).toEqual({ id: 'u-tok', email: 'ada@example.com', name: 'Ada', jwt: 'tok', linkedAt: 1_700_000_123 });
    await Promise.resolve();
    expect(host.values.get('account')).toEqual({ id: 'u-tok', email: 'ada@example.com', name: 'Ada', linkedAt: 1_700_000_123 });
    expect(JSON.stringify([...host.values])).not.toContain('jwt');
    expect(host.token).toBe('tok');
  });

  it.each([
    ['kept in memory by the host', 'memory' as const],
    ['not kept by the host at all', 'reject' as const],
  ])('says so when the token is %s, and never writes it to settings', async (_case, place) => {
    host.place = place;
    const account = await linkAccount('secret-jwt');
    expect(account.tokenForThisRunOnly).toBe(true);
    await Promise.resolve();
    expect(Object.keys(host.values.get('account') as object)).toEqual(['id', 'email', 'name', 'linkedAt']);
  });

  it('rejects with the check’s failure and stores nothing', async () => {
    host.check.mockRejectedValueOnce('401 — Invalid token');
    await expect(linkAccount('bad')).rejects.toBe('401 — Invalid token');
    expect(host.values.has('account')).toBe(false);
    expect(host.token).toBeNull();
  });
});

describe('loadAccount', () => {
  it.each<[string, unknown, string | null, unknown]>([
    ['nothing stored', undefined, null, null],
    ['a record and its token', { id: 'u1', email: 'e', name: 'n', linkedAt: 5 }, 'tok', { id: 'u1', email: 'e', name: 'n', jwt: 'tok', linkedAt: 5 }],
    ['a record whose token is gone', { id: 'u1', email: 'e', name: 'n', linkedAt: 5 }, null, null],
    ['a record that is not an object', 'account', 'tok', null],
    ['an array', [1], 'tok', null],
    ['members of the wrong kind', { id: 3, email: null, name: {}, linkedAt: 'x' }, 'tok', { id: '', email: '', name: '', jwt: 'tok', linkedAt: 0 }],
  ])('%s', async (_case, record, token, expected) => {
    if (record !== undefined) host.values.set('account', record);
    host.token = token;
    expect(await loadAccount()).toEqual(expected);
  });

  it('moves the token of an older record out of the settings', async () => {
    host.values.set('account', { id: 'u1', email: 'e', name: 'n', jwt: 'clear-token', linkedAt: 5 });
    expect(await loadAccount()).toEqual({ id: 'u1', email: 'e', name: 'n', jwt: 'clear-token', linkedAt: 5 });
    expect(host.values.get('account')).toEqual({ id: 'u1', email: 'e', name: 'n', linkedAt: 5 });
    expect(host.token).toBe('clear-token');
  });

  it('answers null when the store cannot be read', async () => {
    host.storeFails = true;
    expect(await loadAccount()).toBeNull();
  });
});

describe('signOut', () => {
  it('removes the record and the token', async () => {
    host.values.set('account', { id: 'u1' });
    host.token = 'tok';
    await signOut();
    expect(host.values.has('account')).toBe(false);
    expect(host.token).toBeNull();
  });

  it('never rejects when the store fails, and still removes the token', async () => {
    host.storeFails = true;
    host.token = 'tok';
    await expect(signOut()).resolves.toBeUndefined();
    expect(host.cleared).toBe(1);
  });
});
