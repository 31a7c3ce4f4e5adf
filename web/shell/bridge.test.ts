import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke, listen } from './bridge';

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
