import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke, listen, windowLabel } from './bridge';

function answer(envelope: unknown) {
  return vi.fn(async () => new Response(JSON.stringify(envelope), { headers: { 'Content-Type': 'application/json' } }));
}

describe('invoke', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('resolves with the value and posts the command and its arguments', async () => {
    const fetchMock = answer({ ok: true, value: [1, 2] });
    vi.stubGlobal('fetch', fetchMock);
    await expect(invoke('list_directory', { path: '/tmp' })).resolves.toEqual([1, 2]);
    const [, init] = fetchMock.mock.calls[0] as unknown as [URL, RequestInit];
    expect(JSON.parse(String(init.body))).toEqual({ cmd: 'list_directory', args: { path: '/tmp' } });
  });

  it('rejects with the plain error text, not an Error', async () => {
    vi.stubGlobal('fetch', answer({ ok: false, error: 'Command nope not found' }));
    await expect(invoke('nope')).rejects.toBe('Command nope not found');
  });
});

describe('invoke in a page of the host', () => {
  afterEach(() => {
    delete window.__MARLUNE__?.invoke;
    vi.unstubAllGlobals();
  });

  it('goes through the binding the host installed before the page scripts', async () => {
    const fetchMock = answer({ ok: true, value: 'unused' });
    vi.stubGlobal('fetch', fetchMock);
    const hostInvoke = vi.fn(async () => 'from host');
    window.__MARLUNE__ = { ...window.__MARLUNE__, invoke: hostInvoke };
    await expect(invoke('default_documents_dir')).resolves.toBe('from host');
    expect(hostInvoke).toHaveBeenCalledWith('default_documents_dir', {});
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('passes the host binding\'s plain-text rejection through', async () => {
    window.__MARLUNE__ = { ...window.__MARLUNE__, invoke: async () => Promise.reject('Command x not found') };
    await expect(invoke('x')).rejects.toBe('Command x not found');
  });
});

describe('events', () => {
  it('reach the listeners of the moment and stop after unlisten', async () => {
    vi.stubGlobal('fetch', answer({ ok: true, value: null }));
    const seen: unknown[] = [];
    const stop = await listen('wyr://menu', (p) => seen.push(p));
    window.__MARLUNE__?.emit?.('wyr://menu', 'new-tab');
    stop();
    window.__MARLUNE__?.emit?.('wyr://menu', 'close-tab');
    expect(seen).toEqual(['new-tab']);
    vi.unstubAllGlobals();
  });
});

describe('windowLabel', () => {
  afterEach(() => {
    delete window.__MARLUNE__?.label;
    window.history.replaceState(null, '', '/');
  });

  it.each<[string, string | undefined, string, string]>([
    ['the host global', 'wyr-tallix', '/', 'wyr-tallix'],
    ['the page address', undefined, '/index.html?label=wyr-jotta', 'wyr-jotta'],
  ])('is read from %s', (_from, global, address, expected) => {
    if (global !== undefined) window.__MARLUNE__ = { ...window.__MARLUNE__, label: global };
    window.history.replaceState(null, '', address);
    expect(windowLabel()).toBe(expected);
  });

  it('is unreadable without the host global and the address', () => {
    expect(() => windowLabel()).toThrow();
  });
});
