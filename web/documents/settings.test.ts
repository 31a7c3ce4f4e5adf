import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost, type FakeHost } from '../testing/fake-host';

const bridge = vi.hoisted(() => ({ host: null as FakeHost | null }));
vi.mock('../host/bridge', () => ({ invoke: (cmd: string, args?: Record<string, unknown>) => bridge.host!.invoke(cmd, args) }));

import { getSettingsStore, resetSettingsStoreForTests } from './settings';

let host: FakeHost;
beforeEach(() => {
  host = bridge.host = createFakeHost();
  resetSettingsStoreForTests();
});

describe('getSettingsStore', () => {
  it('loads the store once per page and hands out the same handle', async () => {
    const first = await getSettingsStore();
    const second = await getSettingsStore();
    expect(second).toBe(first);
    expect(host.calls.filter(([cmd]) => cmd === 'plugin:store|load')).toHaveLength(1);
  });

  it('rejects a failed load and keeps nothing, so the next call loads again', async () => {
    host.handlers['plugin:store|load'] = () => {
      throw 'store unavailable';
    };
    await expect(getSettingsStore()).rejects.toBe('store unavailable');
    host.handlers['plugin:store|load'] = () => null;
    await expect(getSettingsStore()).resolves.toBeDefined();
    expect(host.calls.filter(([cmd]) => cmd === 'plugin:store|load')).toHaveLength(2);
  });
});

describe('the store handle', () => {
  it('tells an absent key from a stored null', async () => {
    const store = await getSettingsStore();
    await store.set('account', null as never);
    expect(await store.get('account')).toBeNull();
    expect(await store.get('recents')).toBeUndefined();
  });

  it('sets any JSON value and deletes answering whether the key was there', async () => {
    const store = await getSettingsStore();
    await store.set('hollin_sync_roots', { documents: true, desktop: false });
    expect(await store.get('hollin_sync_roots')).toEqual({ documents: true, desktop: false });
    expect(await store.delete('hollin_sync_roots')).toBe(true);
    expect(await store.delete('hollin_sync_roots')).toBe(false);
    expect(await store.get('hollin_sync_roots')).toBeUndefined();
  });

  it('rejects with the host error text', async () => {
    const store = await getSettingsStore();
    host.handlers['plugin:store|set'] = () => {
      throw 'invalid args `key` for command `set`: command set missing required key key';
    };
    await expect(store.set('theme', 'dark')).rejects.toMatch(/^invalid args `key`/);
  });
});
