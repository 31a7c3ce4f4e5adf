// Start-up in the real executable: the splash first, then the launcher; the bridge's
// answers, the worker pool, and events to every page.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp, startApp, waitFor } from './harness.mjs';

describe('start-up windows', () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(() => app?.stop());

  it('maps only the 460 x 320 splash at first, then main replaces it', async () => {
    const first = await app.x.waitForWindows((list) => list.some((w) => w.mapped));
    const mapped = first.filter((w) => w.mapped);
    assert.deepEqual(mapped.map((w) => w.role), ['splash']);
    assert.equal(mapped[0].width, 460);
    assert.equal(mapped[0].height, 320);

    const later = await app.x.waitForWindows((list) => list.some((w) => w.role === 'main' && w.mapped), {
      timeout: 60_000,
    });
    assert.equal(later.find((w) => w.role === 'main').width, 1280);
    await app.x.waitForWindows((list) => !list.some((w) => w.role === 'splash' && w.mapped));
  });

  it('ends with code 0 when main closes and nothing else is visible', async () => {
    const main = (await app.x.windows()).find((w) => w.role === 'main' && w.mapped);
    await app.x.run('wmctrl', '-i', '-c', main.id);
    const ended = await Promise.race([app.exited, new Promise((r) => setTimeout(r, 30_000, 'still running'))]);
    assert.deepEqual(ended, { code: 0, signal: null });
  });
});

describe('without a display', () => {
  it('ends with 101 and says why', async () => {
    const { spawnSync } = await import('node:child_process');
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(process.env.MARLUNE_BIN ?? 'build/marlune', [], { env, encoding: 'utf8', timeout: 60_000 });
    assert.equal(run.status, 101);
    assert.match(run.stderr, /^error while running Marlune desktop app: /);
  });
});

describe('the command bridge', () => {
  let app;
  before(async () => {
    // Holds every task command for a while, so one is surely in flight below.
    app = await startApp({ env: { MARLUNE_TEST_TASK_DELAY_MS: '8000' } });
  });
  after(() => app?.stop());

  it('has a window handle for every window with a page', async () => {
    const labels = await waitFor(async () => {
      const found = await app.labels();
      return ['main', 'wyr-lettra', 'wyr-ravelle', 'wyr-tallix', 'wyr-jotta', 'wyr-hollin'].every((l) =>
        found.includes(l),
      ) && found;
    }, { timeout: 60_000, message: 'all window handles' });
    assert.ok(labels.includes('main'));
  });

  for (const [name, expected] of [
    ['nope', 'Command nope not found'],
    ['Ready', 'Command Ready not found'],
    ['ready ', 'Command ready  not found'],
  ]) {
    it(`rejects the unknown name ${JSON.stringify(name)} with the plain text`, async () => {
      await app.switchTo('main');
      const answer = await app.invoke(name);
      assert.deepEqual(answer, { error: expected });
    });
  }

  it('answers argument errors and values as the dispatcher gives them', async () => {
    await app.switchTo('main');
    assert.deepEqual(await app.invoke('read_text_file', {}), {
      error: 'invalid args `path` for command `read_text_file`: command read_text_file missing required key path',
    });
    assert.deepEqual(await app.invoke('ready', {}), { value: null });
  });

  it('runs a task command without blocking another window’s inline command', async () => {
    await app.switchTo('main');
    await app.execute(() => {
      window.__task = { started: Date.now() };
      window.__marlune.invoke('validate_jwt', { jwt: 'x' }).then(
        (v) => (window.__task.done = { at: Date.now(), v }),
        (e) => (window.__task.done = { at: Date.now(), e }),
      );
    });
    await app.switchTo('wyr-tallix');
    const t0 = Date.now();
    const inline = await app.invoke('file_exists', { path: '/' });
    const inlineMs = Date.now() - t0;
    assert.ok('value' in inline || 'error' in inline);
    await app.switchTo('main');
    const pending = await app.execute(() => window.__task.done ?? null);
    assert.equal(pending, null, `the task answered before the inline command (${inlineMs} ms)`);
    const done = await waitFor(() => app.execute(() => window.__task.done ?? null), { message: 'the task answer' });
    assert.ok(done.at - (await app.execute(() => window.__task.started)) >= 7500);
  });

  it('delivers an event to every page', async () => {
    const labels = ['main', 'wyr-lettra', 'wyr-tallix', 'wyr-hollin'];
    for (const label of labels) {
      await app.switchTo(label);
      await app.execute(() => {
        window.__seen = [];
        const host = window.__MARLUNE__;
        const previous = host.emit;
        host.emit = (name, payload) => {
          window.__seen.push([name, payload]);
          if (previous) previous(name, payload);
        };
      });
    }
    await app.switchTo('wyr-jotta');
    assert.deepEqual(await app.invoke('plugin:event|emit', { event: 'wyr://probe', payload: { n: 1 } }), {
      value: null,
    });
    for (const label of labels) {
      await app.switchTo(label);
      const seen = await waitFor(() => app.execute(() => (window.__seen.length ? window.__seen : null)), {
        message: `the event in ${label}`,
      });
      assert.deepEqual(seen, [['wyr://probe', { n: 1 }]]);
    }
  });
});
