// The settings store in the real executable: one copy shared by every window,
// kept across runs, and a file that stays readable when the program is killed.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';
import { readFile, readdir, readlink, realpath } from 'node:fs/promises';
import { stacksOf } from './ends.mjs';
import { BIN, makeProfile, startApp, startDisplay, waitFor } from './harness.mjs';
import { readSettings, settingsFile } from './pages.mjs';

// The program's own process for this profile, found by its executable and environment.
async function appPid(profile) {
  const exe = await realpath(BIN);
  const marker = `XDG_CONFIG_HOME=${profile.config}\0`;
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if ((await readlink(`/proc/${name}/exe`)) !== exe) continue;
      if ((await readFile(`/proc/${name}/environ`, 'utf8')).includes(marker)) return Number(name);
    } catch {
      // gone, or not ours to read
    }
  }
  return null;
}

describe('settings shared by windows and kept across runs', () => {
  let display;
  let profile;
  let app;
  before(async () => {
    display = await startDisplay({ compositor: false });
    profile = await makeProfile();
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
    await display?.stop();
  });

  it('a value set in one window is seen by the next read in another', async () => {
    app = await startApp({ display, profile });
    await app.switchTo('main', { timeout: 60_000 });
    assert.deepEqual(await app.invoke('plugin:store|load', {}), { value: null });
    assert.deepEqual(await app.invoke('plugin:store|set', { key: 'theme', value: 'dark' }), { value: null });
    assert.deepEqual(await app.invoke('plugin:store|set', { key: 'account', value: null }), { value: null });

    // The hidden app windows load their pages once the launcher has loaded.
    await app.switchTo('wyr-tallix', { timeout: 90_000 });
    assert.deepEqual(await app.invoke('plugin:store|get', { key: 'theme' }), {
      value: { present: true, value: 'dark' },
    });
    assert.deepEqual(await app.invoke('plugin:store|get', { key: 'account' }), {
      value: { present: true, value: null },
    });
    assert.deepEqual(await app.invoke('plugin:store|get', { key: 'onboarded' }), {
      value: { present: false, value: null },
    });
  });

  it('a request holding a lone surrogate is taken, the surrogate read as U+FFFD', async () => {
    // Made in the page so no transport repairs it first; JSON.stringify keeps it as an escape.
    const seen = await app.executeAsync((done) => {
      const invoke = window.__marlune.invoke;
      const value = [{ title: 'Trip ' + String.fromCharCode(0xd83d), pair: String.fromCodePoint(0x1f600) }];
      const codes = (t) => Array.from(t, (c) => c.codePointAt(0));
      invoke('plugin:store|set', { key: 'probe', value })
        .then(() => invoke('plugin:store|get', { key: 'probe' }))
        .then((got) => done({ title: codes(got.value[0].title), pair: codes(got.value[0].pair) }))
        .catch((error) => done({ error: String(error) }));
    });
    assert.deepEqual(seen, { title: [...'Trip '].map((c) => c.codePointAt(0)).concat(0xfffd), pair: [0x1f600] });
    assert.deepEqual(await app.invoke('plugin:store|delete', { key: 'probe' }), { value: true });
  });

  it('the change reaches the file on its own and the next run reads it', async () => {
    // The file may first hold a state between the changes (the probe before its delete):
    // wait for the write that follows the last of them.
    const expected = { account: null, theme: 'dark' };
    const written = await waitFor(async () => {
      const settings = await readSettings(profile);
      return isDeepStrictEqual(settings, expected) && settings;
    }, { message: 'the delayed write of the last change' });
    assert.deepEqual(written, expected);
    await app.stop();

    app = await startApp({ display, profile });
    await app.switchTo('wyr-lettra', { timeout: 90_000 });
    assert.deepEqual(await app.invoke('plugin:store|get', { key: 'theme' }), {
      value: { present: true, value: 'dark' },
    });
  });
});

describe('killing the program while it writes its settings', () => {
  let display;
  let profile;
  let app;
  before(async () => {
    display = await startDisplay({ compositor: false });
    profile = await makeProfile();
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
    await display?.stop();
  });

  it('leaves a settings file that reads whole and starts the next run', async () => {
    app = await startApp({ display, profile });
    await app.switchTo('main', { timeout: 60_000 });
    // A large value written about every 120 ms keeps a write in flight much of the time.
    await app.execute(() => {
      const big = 'x'.repeat(4 << 20);
      let n = 0;
      const step = () =>
        window.__marlune.invoke('plugin:store|set', { key: 'recents', value: [n++, big] }).then(() => setTimeout(step, 120));
      step();
    });
    await waitFor(async () => (await readSettings(profile))?.recents?.[0] >= 3, {
      timeout: 60_000,
      message: 'a few writes',
    });
    const pid = await appPid(profile);
    assert.ok(pid, 'the program is running');
    app.allowEnds();
    process.kill(pid, 'SIGKILL');

    const stored = await readSettings(profile);
    assert.ok(stored, 'settings.json parses after the kill');
    assert.equal(stored.recents[1].length, 4 << 20);
    await app.stop();

    app = await startApp({ display, profile });
    await app.switchTo('main', { timeout: 60_000 });
    const answer = await app.invoke('plugin:store|get', { key: 'recents' });
    assert.equal(answer.value.present, true);
    assert.equal(answer.value.value[0], stored.recents[0]);
  });
});

describe('a signal ends the program through its exit path', () => {
  let display;
  before(async () => {
    display = await startDisplay({ compositor: false });
  });
  after(async () => {
    await display?.stop();
  });

  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    it(`${signal}: the pages' pending saves run, then the store is written`, async () => {
      const profile = await makeProfile();
      const app = await startApp({ display, profile });
      try {
        await app.switchTo('main', { timeout: 60_000 });
        const flushed = `${profile.home}/flushed.txt`;
        // A page with a save still waiting: the exit path must ask it to finish.
        await app.execute((file) => {
          window.__MARLUNE__.flushSaves = () => window.__marlune.invoke('write_text_file', { path: file, contents: 'saved' });
        }, flushed);
        assert.deepEqual(await app.invoke('plugin:store|set', { key: 'theme', value: signal }), { value: null });
        const pid = await appPid(profile);
        assert.ok(pid, 'the program is running');
        process.kill(pid, signal);
        // A program that does not end fails with where each of its threads stands.
        await waitFor(async () => (await appPid(profile)) === null, { timeout: 60_000, message: 'the program to end' }).catch(async (error) => {
          error.message += `\n${await stacksOf(pid)}`;
          throw error;
        });
        assert.equal((await readSettings(profile))?.theme, signal);
        assert.equal(await readFile(flushed, 'utf8'), 'saved');
      } finally {
        await app.stop();
        await profile.remove();
      }
    });
  }
});
