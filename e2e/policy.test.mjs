// The pages' content security policy in the real engine: content can make a page
// fetch nothing but our own scheme, the web-font service and data: images.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startApp, waitFor } from './harness.mjs';

describe('what a page may fetch', () => {
  let app;
  let server;
  const requests = [];
  before(async () => {
    server = http.createServer((req, res) => {
      requests.push(req.url);
      res.writeHead(200, { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*' });
      res.end();
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
    server?.close();
  });

  it('refuses an image, a background and a fetch from another address, and still shows data: images', async () => {
    const port = server.address().port;
    await app.switchTo('wyr-tallix');
    await app.execute((port) => {
      window.__refused = [];
      document.addEventListener('securitypolicyviolation', (e) => window.__refused.push(e.violatedDirective));
      const img = document.createElement('img');
      img.src = `http://127.0.0.1:${port}/img`;
      document.body.appendChild(img);
      const cell = document.createElement('div');
      cell.style.background = `url(http://127.0.0.1:${port}/bg)`;
      cell.textContent = 'x';
      document.body.appendChild(cell);
      fetch(`http://localhost:${port}/fetch`).catch(() => window.__refused.push('fetch failed'));
      const ok = document.createElement('img');
      ok.id = 'policy-data-image';
      ok.src = 'data:image/gif;base64,R0lGODlhAQABAAAAACH5BAEKAAEALAAAAAABAAEAAAICTAEAOw==';
      document.body.appendChild(ok);
    }, port);
    await waitFor(() => app.execute(() => window.__refused.length >= 4), { message: 'the three refusals reported' });
    const refused = await app.execute(() => window.__refused);
    assert.ok(refused.some((d) => d.startsWith('img-src')), refused.join(', '));
    assert.ok(refused.some((d) => d.startsWith('connect-src')), refused.join(', '));
    assert.ok(refused.includes('fetch failed'));
    await waitFor(() => app.execute(() => document.getElementById('policy-data-image').complete), { message: 'the data: image' });
    assert.equal(await app.execute(() => document.getElementById('policy-data-image').naturalWidth), 1);
    assert.deepEqual(requests, []);
  });

  it('puts the policy on the launcher page', async () => {
    for (const label of ['main']) {
      await app.switchTo(label);
      const policy = await app.execute(() => document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content ?? '');
      assert.match(policy, /default-src 'self' marlune:/, label);
      assert.match(policy, /img-src 'self' marlune: data:($|;)/, label);
    }
  });
});
