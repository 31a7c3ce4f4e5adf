// Signing in as a new user would, in the real executable: "Sign in" in the office home
// opens the web office's link page in the (stand-in) browser, the (stand-in) web office
// posts the token to the loopback port, the dialog checks it against the stand-in
// backend, and the chip shows the account. The token lives in the Secret Service
// (gnome-keyring here), never in a file.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { chmod, mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { makeProfile, startApp, startDisplay, waitFor } from './harness.mjs';
import { readSettings, saveSettings } from './pages.mjs';
import { startBackend } from './stand-ins/backend.mjs';
import { startKeyring } from './stand-ins/keyring.mjs';

const OFFICE = 'http://127.0.0.1:4999';
const TOKEN = 'good-token';

// A stand-in default browser that writes down every address it is asked to open.
async function browserHandler(profile) {
  const opened = path.join(profile.root, 'opened.txt');
  const script = path.join(profile.root, 'browser.sh');
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  await chmod(script, 0o755);
  const apps = path.join(profile.data, 'applications');
  await mkdir(apps, { recursive: true });
  await writeFile(path.join(apps, 'marlune-test-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`);
  await writeFile(path.join(profile.config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=marlune-test-browser.desktop\nx-scheme-handler/https=marlune-test-browser.desktop\n');
  return async () => (existsSync(opened) ? (await readFile(opened, 'utf8')).split('\n').filter(Boolean) : []);
}

// Every file under `root` that holds `needle` in its bytes.
async function filesHolding(root, needle) {
  const found = [];
  const walk = async (dir) => {
    for (const entry of await readdir(dir, { withFileTypes: true }).catch(() => [])) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) await walk(full);
      else if (entry.isFile() && (await readFile(full).catch(() => Buffer.alloc(0))).includes(needle)) found.push(full);
    }
  };
  await walk(root);
  return found;
}

// "Sign in" through the browser, as far as the web office's post of the token.
async function signIn(app, opened) {
  await app.switchTo('main');
  await waitFor(async () => (await textOf(app, '.oh-bar .btn.sm')) === 'Sign in', {
    message: 'the Sign in button',
    timeout: 60_000,
  });
  await app.click(await app.find('.oh-bar .btn.sm'));
  const link = await waitFor(async () => (await opened()).find((u) => u.startsWith(`${OFFICE}/desktop-link?callback=`)), {
    message: 'the browser at the link page',
  });
  const callback = new URL(link).searchParams.get('callback');
  assert.match(callback, /^http:\/\/127\.0\.0\.1:\d+$/);
  const answer = await fetch(`${callback}/`, {
    method: 'POST',
    headers: { Origin: OFFICE, 'Content-Type': 'application/json' },
    body: JSON.stringify({ jwt: TOKEN }),
  });
  assert.equal(answer.status, 200);
}

// The text of the first element that matches, or null.
const textOf = (app, css) => app.execute((c) => document.querySelector(c)?.textContent ?? null, css);

const chipName = (app) => waitFor(() => textOf(app, '.oh-acct-name'), { message: 'the account chip' });

describe('signing in with a Secret Service', () => {
  let display, profile, keyring, backend, app, opened, env;
  before(async () => {
    display = await startDisplay();
    profile = await makeProfile();
    await saveSettings(profile, { onboarded: true });
    opened = await browserHandler(profile);
    keyring = await startKeyring(profile);
    backend = await startBackend();
    env = { ...keyring.env, MARLUNE_TEST_BACKEND_API_URL: backend.url, MARLUNE_TEST_WEB_OFFICE_URL: OFFICE };
    app = await startApp({ display, profile, env });
  });
  after(async () => {
    await app?.stop();
    await backend?.stop();
    await keyring?.stop();
    await profile?.remove();
    await display?.stop();
  });

  it('links through the browser, keeps the token in the keyring only, and survives a restart', async () => {
    await signIn(app, opened);
    assert.equal(await chipName(app), 'Ada Lovelace');

    const settings = await waitFor(async () => (await readSettings(profile))?.account && (await readSettings(profile)), {
      message: 'the account in settings.json',
    });
    assert.deepEqual(Object.keys(settings.account).sort(), ['email', 'id', 'linkedAt', 'name']);
    assert.equal(settings.account.id, 'u-1001');
    assert.equal(await keyring.lookup(), TOKEN);
    assert.deepEqual(await filesHolding(profile.root, TOKEN), []);

    await app.stop();
    app = await startApp({ display, profile, env });
    await app.switchTo('main');
    assert.equal(await chipName(app), 'Ada Lovelace');
  });

  it('signing out removes the record and the keyring item', async () => {
    await app.switchTo('main');
    await app.click((await app.findAll('.oh-acct'))[0]);
    const out = await waitFor(async () => (await app.findAll('.oh-acct-out'))[0], { message: 'the menu' });
    await app.click(out);
    await waitFor(async () => (await textOf(app, '.oh-bar .btn.sm')) === 'Sign in', { message: 'the Sign in button' });
    await waitFor(async () => (await keyring.lookup()) === '', { message: 'the keyring item gone' });
    await waitFor(async () => !(await readSettings(profile))?.account, { message: 'the record gone' });
  });
});

describe('signing in without a Secret Service', () => {
  let profile, backend, app, opened;
  before(async () => {
    profile = await makeProfile();
    await saveSettings(profile, { onboarded: true });
    opened = await browserHandler(profile);
    backend = await startBackend();
    app = await startApp({
      profile,
      env: {
        DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(profile.root, 'no-bus')}`,
        MARLUNE_TEST_BACKEND_API_URL: backend.url,
        MARLUNE_TEST_WEB_OFFICE_URL: OFFICE,
      },
    });
  });
  after(async () => {
    await app?.stop();
    await backend?.stop();
    await profile?.remove();
  });

  it('says in one line that the sign-in lasts for this run, and writes the token nowhere', async () => {
    await signIn(app, opened);
    const note = await waitFor(() => textOf(app, '.la-note'), { message: 'the notice' });
    assert.equal(note, 'Your system keyring isn’t available, so this sign-in is kept only until Marlune closes.');
    const ok = (await app.findAll('.modal-actions .btn:not(.ghost)'))[0];
    await app.click(ok);
    assert.equal(await chipName(app), 'Ada Lovelace');
    await waitFor(async () => (await readSettings(profile))?.account, { message: 'the record in settings.json' });
    assert.deepEqual(await filesHolding(profile.root, TOKEN), []);
  });
});
