// The account link's native half in the real executable: a page starts the loopback
// listener, a stand-in web office posts the token from its origin, every page hears
// wyr://link-received, and the token checks out against the stand-in backend.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, waitFor } from './harness.mjs';
import { startBackend } from './stand-ins/backend.mjs';

const OFFICE = 'http://127.0.0.1:4999';

describe('account link', () => {
  let app;
  let backend;
  before(async () => {
    backend = await startBackend();
    app = await startApp({ env: { MARLUNE_TEST_BACKEND_API_URL: backend.url, MARLUNE_TEST_WEB_OFFICE_URL: OFFICE } });
  });
  after(async () => {
    await app?.stop();
    await backend?.stop();
  });

  it('hands the pages the test build’s deployment settings', async () => {
    await app.switchTo('main');
    const { backendApiUrl, webOfficeUrl } = await app.execute(() => window.__MARLUNE__.deployment);
    assert.deepEqual({ backendApiUrl, webOfficeUrl }, { backendApiUrl: backend.url, webOfficeUrl: OFFICE });
  });

  it('delivers a token posted by the web office to the pages', async () => {
    for (const label of ['main', 'wyr-hollin']) {
      await app.switchTo(label);
      await app.execute(() => {
        window.__links = [];
        const host = window.__MARLUNE__;
        const previous = host.emit;
        host.emit = (name, payload) => {
          if (name === 'wyr://link-received') window.__links.push(payload);
          if (previous) previous(name, payload);
        };
      });
    }
    await app.switchTo('main');
    const { value: port } = await app.invoke('start_link_callback', {});
    assert.ok(Number.isInteger(port) && port > 0 && port < 65536, `port ${port}`);

    const preflight = await fetch(`http://127.0.0.1:${port}/`, {
      method: 'OPTIONS',
      headers: { Origin: OFFICE, 'Access-Control-Request-Method': 'POST' },
    });
    assert.equal(preflight.status, 204);
    const refused = await fetch(`http://127.0.0.1:${port}/`, {
      method: 'POST',
      headers: { Origin: 'http://127.0.0.1:5000', 'Content-Type': 'application/json' },
      body: JSON.stringify({ jwt: 'good-token' }),
    });
    assert.equal(refused.status, 400);
    const taken = await fetch(`http://127.0.0.1:${port}/`, {
      method: 'POST',
      headers: { Origin: OFFICE, 'Content-Type': 'application/json' },
      body: JSON.stringify({ jwt: 'good-token' }),
    });
    assert.equal(taken.status, 200);
    assert.deepEqual(await taken.json(), { ok: true });

    for (const label of ['main', 'wyr-hollin']) {
      await app.switchTo(label);
      const links = await waitFor(() => app.execute(() => (window.__links.length ? window.__links : null)), {
        message: `the token in ${label}`,
      });
      assert.deepEqual(links, ['good-token']);
    }
    await assert.rejects(fetch(`http://127.0.0.1:${port}/`, { method: 'POST', body: '{}' }));

    await app.switchTo('main');
    assert.deepEqual(await app.invoke('validate_jwt', { jwt: 'good-token' }), {
      value: { email: 'ada@example.com', id: 'u-1001', name: 'Ada Lovelace' },
    });
    assert.deepEqual(await app.invoke('validate_jwt', { jwt: 'refused-token' }), { error: '401 — Invalid token' });
  });

  it('keeps other task commands answering while listeners wait', async () => {
    await app.switchTo('main');
    for (let i = 0; i < 6; i++) assert.ok('value' in (await app.invoke('start_link_callback', {})));
    // A backend call that never ends holds no worker either.
    await app.execute(() => {
      window.__stalled = null;
      window.__marlune.invoke('validate_jwt', { jwt: 'stall-token' }).then(
        (v) => (window.__stalled = { v }),
        (e) => (window.__stalled = { e }),
      );
    });
    await waitFor(() => backend.requests.some((r) => r.headers.some(([n, v]) => n === 'X-Appwrite-JWT' && v === 'stall-token')), {
      message: 'the stalled request at the backend',
    });
    for (let i = 0; i < 6; i++) assert.ok('value' in (await app.invoke('start_link_callback', {})));
    assert.deepEqual(await app.invoke('validate_jwt', { jwt: 'good-token' }), {
      value: { email: 'ada@example.com', id: 'u-1001', name: 'Ada Lovelace' },
    });
    assert.equal(await app.execute(() => window.__stalled), null);
  });
});
