// The program stays up and answering: what a service throws, dialogs that wait for a
// person, and the shared web process ending under the pages.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { freePort, helpersOf, launchApp, startApp, waitFor } from './harness.mjs';


describe('what a call throws', () => {
  let app;
  before(async () => {
    app = await startApp();
    await app.switchTo('main');
  });
  after(() => app?.stop());

  for (const [what, error] of [
    ['bad_alloc', /^std::bad_alloc$/],
    // The path's raw byte reaches the page as U+FFFD.
    ['filesystem_error', /File name too long.*\/too\uFFFDlong/],
    ['other', /^the command failed with an unknown error$/],
  ]) {
    it(`answers a service's ${what} on the main thread as that call's error`, async () => {
      const got = await app.invoke('plugin:test|throw', { what, on: 'main' });
      assert.match(got.error, error);
      assert.deepEqual(await app.invoke('plugin:window|is_visible'), { value: true });
    });
  }

  it('keeps the pool working after its tasks throw', async () => {
    // More throwing tasks than workers: each would end the program if it got out.
    for (const what of ['bad_alloc', 'filesystem_error', 'other', 'other', 'bad_alloc']) {
      assert.deepEqual(await app.invoke('plugin:test|throw', { what, on: 'worker' }), { value: null });
    }
    assert.equal(typeof (await app.invoke('start_link_callback')).value, 'number');
  });

  it('keeps task commands answering while four pickers wait for the user', async () => {
    await app.invoke('plugin:test|shown_dialogs'); // forget the dialogs so far
    await app.execute(() => {
      window.__picks = [];
      for (let i = 0; i < 4; i++) {
        window.__marlune.invoke('pick_open_files').then((v) => window.__picks.push(v), (e) => window.__picks.push(String(e)));
      }
    });
    let shown = 0;
    await waitFor(async () => (shown += (await app.invoke('plugin:test|shown_dialogs')).value.length) >= 4, {
      message: 'four dialogs shown',
    });
    // There are four workers: a picker that held one until answered would leave none.
    assert.equal(typeof (await app.invoke('start_link_callback')).value, 'number');
    assert.deepEqual(await app.execute(() => window.__picks), []);
  });
});

// Ends a process that may already have ended on its own (the engine ends spare ones).
function kill(pid) {
  try {
    process.kill(pid, 'SIGKILL');
  } catch (err) {
    if (err.code !== 'ESRCH') throw err;
  }
}

// The web processes this app started: they carry the test profile's HOME.
const webProcessesOf = (home) => helpersOf(home, 'WebKitWebProces');

// A WebDriver session attached to a running app (WebDriver ends its own session when a
// page's process ends, so each check after that attaches anew).
async function attach(app, inspectorPort) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--target=127.0.0.1:${inspectorPort}`, `--port=${port}`], {
    env: { ...process.env, ...app.display.env },
    stdio: 'ignore',
  });
  const call = async (method, route, body) => {
    const response = await fetch(`http://127.0.0.1:${port}${route}`, {
      method,
      headers: body ? { 'Content-Type': 'application/json' } : undefined,
      body: body ? JSON.stringify(body) : undefined,
      signal: AbortSignal.timeout(30_000),
    });
    const json = await response.json();
    if (!response.ok) throw new Error(`${route}: ${json.value.error}: ${json.value.message}`);
    return json.value;
  };
  const stop = async () => {
    driver.kill('SIGKILL');
    await new Promise((r) => (driver.exitCode !== null || driver.signalCode !== null ? r() : driver.once('exit', r)));
  };
  try {
    await waitFor(async () => (await call('GET', '/status'))?.ready, { message: 'WebKitWebDriver' });
    const { sessionId } = await call('POST', '/session', { capabilities: { alwaysMatch: { browserName: 'marlune' } } });
    const sid = `/session/${sessionId}`;
    const execute = (script) => call('POST', `${sid}/execute/sync`, { script, args: [] });
    return {
      stop,
      // The labels of the windows that have a page.
      async labels() {
        const found = [];
        for (const handle of await call('GET', `${sid}/window/handles`)) {
          await call('POST', `${sid}/window`, { handle });
          const label = await execute('return window.__marlune ? window.__marlune.label : null');
          if (label) found.push(label);
        }
        return found;
      },
      // Runs `script` in the page of the window with `label`; null when it has none.
      async executeIn(label, script) {
        for (const handle of await call('GET', `${sid}/window/handles`)) {
          await call('POST', `${sid}/window`, { handle });
          if ((await execute('return window.__marlune ? window.__marlune.label : null')) === label) return execute(script);
        }
        return null;
      },
    };
  } catch (err) {
    await stop();
    throw err;
  }
}

describe('the shared web process ending', () => {
  let app;
  let inspector;
  before(async () => {
    inspector = await freePort();
    app = await launchApp({ args: ['--automation'], env: { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}` } });
    await app.x.waitForWindows((l) => l.some((w) => w.role === 'main' && w.mapped), { timeout: 60_000 });
  });
  after(() => app?.stop());

  const inPage = async (label, script) => {
    const session = await attach(app, inspector);
    try {
      return await session.executeIn(label, script);
    } finally {
      await session.stop();
    }
  };

  it('reloads the pages and says so in the window', async () => {
    await waitFor(() => inPage('main', 'window.__beforeTheEnd = true; return true'), { message: 'the main page' });
    // The hidden pages load a moment after main's: end the process once they have too.
    await waitFor(() => inPage('wyr-lettra', "return window.__marlune?.label === 'wyr-lettra'"), { message: 'the Lettra page' });
    const pids = await webProcessesOf(app.profile.home);
    assert.ok(pids.length > 0, 'the web process of the pages');
    app.allowEnds();
    for (const pid of pids) kill(pid);
    const notice = await waitFor(async () => {
      try {
        return await inPage('main', `return window.__beforeTheEnd !== true &&
          document.getElementById('marlune-reloaded-notice')?.textContent`);
      } catch {
        return null;
      }
    }, { timeout: 60_000, message: 'main loaded again with the notice' });
    assert.match(notice, /stopped unexpectedly and was reloaded/);
    // The page works through the bridge again, and the other windows came back too.
    assert.deepEqual(await inPage('main', 'return window.__marlune.label'), 'main');
    await waitFor(() => inPage('wyr-lettra', "return !!document.getElementById('marlune-reloaded-notice')"), {
      message: 'the notice in another window',
    });
    assert.equal(app.child.exitCode, null, 'the program is still running');
  });

  // Each replacement is ended as soon as it shows, often before it has told the engine
  // who it is (the program must not go with it), the next one while the pages wait to
  // reload.
  it('brings every page back when the replacement processes end as well', async () => {
    const session = await attach(app, inspector);
    let labels;
    try {
      labels = await session.labels();
      for (const label of labels) {
        await session.executeIn(label, `window.__beforeTheEnd = true;
          document.getElementById('marlune-reloaded-notice')?.remove(); return true`);
      }
    } finally {
      await session.stop();
    }
    assert.ok(labels.length >= 2, `pages of several windows: ${labels}`);
    // The process, then its replacement as soon as it exists, then that one's.
    app.allowEnds();
    const ended = new Set();
    for (let round = 0; round < 3; round++) {
      const pids = await waitFor(async () => {
        const found = (await webProcessesOf(app.profile.home)).filter((pid) => !ended.has(pid));
        return found.length ? found : null;
      }, { interval: 1, timeout: 60_000, message: `web process ${round + 1}` });
      for (const pid of pids) {
        ended.add(pid);
        kill(pid);
      }
    }
    for (const label of labels) {
      await waitFor(async () => {
        try {
          return await inPage(label, `return window.__beforeTheEnd !== true &&
            !!document.getElementById('marlune-reloaded-notice')`);
        } catch {
          return null;
        }
      }, { timeout: 90_000, message: `${label} loaded again with the notice` });
    }
    assert.equal(app.child.exitCode, null, 'the program is still running');
  });
});

describe('the web processes end with the program', () => {
  for (const signal of ['SIGKILL', 'SIGTERM']) {
    it(`within seconds of a ${signal} while a page is busy`, async () => {
      const inspector = await freePort();
      const app = await launchApp({ args: ['--automation'], env: { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}` } });
      try {
        await app.x.waitForWindows((l) => l.some((w) => w.role === 'main' && w.mapped), { timeout: 60_000 });
        const session = await attach(app, inspector);
        try {
          await waitFor(() => session.executeIn('main', 'return true'), { message: 'the main page' });
          // A page that never gives its main thread back, as one busy with a huge document.
          await session.executeIn('main', 'setTimeout(() => { for (;;) {} }, 50); return true');
        } finally {
          await session.stop();
        }
        const helpers = await helpersOf(app.profile.home);
        assert.ok(helpers.length >= 2, `a web and a network process: ${helpers}`);
        process.kill(app.pid, signal);
        await app.exited;
        await waitFor(async () => (await helpersOf(app.profile.home)).length === 0, {
          timeout: 8000,
          interval: 50,
          message: 'the helpers of the program to end',
        });
      } finally {
        await app.stop();
      }
    });
  }
});
