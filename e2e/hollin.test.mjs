// Hollin in the real executable, as a user meets it: the Documents place browsed into a
// subfolder and back by the breadcrumbs, a spreadsheet opened in its editor tab, a text
// file handed to the system's default handler, and an own folder added through the open
// dialog. Then folder watching, proven from a page: changes below two watched folders
// reach the page as wyr://fs-change with their kinds and paths.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { closeSync, existsSync, openSync } from 'node:fs';
import { chmod, mkdir, readFile, rename, rm, symlink, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, startDisplay, waitFor } from './harness.mjs';
import { readSettings, saveSettings, tabStrip } from './pages.mjs';
import { startBackend } from './stand-ins/backend.mjs';
import { startKeyring } from './stand-ins/keyring.mjs';

const rowNames = (app) => app.execute(() => [...document.querySelectorAll('.sp-row .sp-name')].map((e) => e.firstChild.textContent));
const crumbs = (app) => app.execute(() => [...document.querySelectorAll('.sp-crumb button')].map((b) => b.textContent + (b.disabled ? '*' : '')));

async function waitForValue(read, expected, message) {
  await waitFor(async () => JSON.stringify(await read()) === JSON.stringify(expected), { timeout: 15_000, message }).catch(
    async (err) => assert.deepEqual(await read(), expected, err.message),
  );
}

const clickIn = (app, css) =>
  waitFor(() => app.execute((sel) => {
    const el = document.querySelector(sel);
    if (!el) return false;
    el.click();
    return true;
  }, css), { message: css });

describe('Hollin files', () => {
  let app;
  let profile;
  let docs;
  let opened;
  before(async () => {
    profile = await makeProfile();
    docs = profile.documents;
    await mkdir(path.join(docs, 'Reports', 'Q1'), { recursive: true });
    await writeFile(path.join(docs, 'Reports', 'Q1', 'plan.wydoc'), '{}');
    await writeFile(path.join(docs, 'readme.txt'), 'hello');
    await writeFile(
      path.join(docs, 'budget.wysheet'),
      JSON.stringify({
        id: 'dbudget1', kind: 'tallix', preset: 'blank', title: 'Budget', updated: 1, path: null, cloud: false,
        body: { rows: 2, cols: 2, cells: { A1: 'Rent' }, fmts: {}, colWidths: [100, 100], rowHeights: [24, 24] },
      }),
    );
    // A stand-in default program for text files, found by GIO as the user's own would be.
    opened = path.join(profile.root, 'opened.txt');
    const script = path.join(profile.root, 'opener.sh');
    await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
    await chmod(script, 0o755);
    const apps = path.join(profile.data, 'applications');
    await mkdir(apps, { recursive: true });
    await writeFile(path.join(apps, 'marlune-test-opener.desktop'),
      `[Desktop Entry]\nType=Application\nName=Opener\nExec=${script} %f\nMimeType=text/plain;\n`);
    await writeFile(path.join(profile.config, 'mimeapps.list'), '[Default Applications]\ntext/plain=marlune-test-opener.desktop\n');
    app = await startApp({ args: ['--app=hollin'], profile });
    await app.switchTo('wyr-hollin', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('opens on the product folder and browses Documents into a subfolder and back by the crumbs', async () => {
    await waitForValue(() => crumbs(app), ['Marlune*'], 'the Marlune place');
    await clickIn(app, `.sp-side-item[title="${docs}"]`);
    await waitForValue(() => rowNames(app), ['Pelmora Marlune', 'Reports', 'budget.wysheet', 'readme.txt'], 'the Documents rows');
    await clickIn(app, `.sp-row[data-path="${path.join(docs, 'Reports')}"] .sp-open`);
    await waitForValue(() => rowNames(app), ['Q1'], 'the Reports rows');
    await clickIn(app, `.sp-row[data-path="${path.join(docs, 'Reports', 'Q1')}"] .sp-open`);
    await waitForValue(() => crumbs(app), ['Documents', 'Reports', 'Q1*'], 'the crumbs of Q1');
    await app.execute(() => [...document.querySelectorAll('.sp-crumb button')].find((b) => b.textContent === 'Documents').click());
    await waitForValue(() => rowNames(app), ['Pelmora Marlune', 'Reports', 'budget.wysheet', 'readme.txt'], 'back in Documents');
    assert.deepEqual(await crumbs(app), ['Documents*']);
  });

  it('opens a spreadsheet in its editor tab and a text file with the default program', async () => {
    await clickIn(app, `.sp-row[data-path="${path.join(docs, 'budget.wysheet')}"] .sp-open`);
    await waitForValue(() => tabStrip(app), ['Hollin', 'Budget*'], 'the spreadsheet tab');
    await waitFor(() => app.execute(() => !!document.querySelector('.sheet-editor')), { message: 'the sheet editor' });
    await app.execute(() => document.querySelector('.tab').click());
    await clickIn(app, `.sp-row[data-path="${path.join(docs, 'readme.txt')}"] .sp-open`);
    const logged = await waitFor(async () => existsSync(opened) && (await readFile(opened, 'utf8')), { message: 'the default program' });
    assert.equal(logged.trim(), path.join(docs, 'readme.txt'));
  });

  it('adds an own folder through the open dialog and keeps it in the settings', async () => {
    await app.invoke('plugin:test|answer_dialogs', { answers: [path.join(docs, 'Reports', 'Q1', 'plan.wydoc')] });
    await clickIn(app, '.sp-side-add');
    await waitFor(() => app.execute(() => document.querySelector('.sp-side-row .sp-side-n')?.textContent === 'Q1'), {
      message: 'the own folder',
    });
    const stored = await waitFor(async () => (await readSettings(profile))?.hollin_custom_folders, { message: 'the stored folders' });
    assert.equal(stored.length, 1);
    assert.match(stored[0].id, /^cf-[0-9a-z]{1,6}$/);
    assert.deepEqual({ label: stored[0].label, path: stored[0].path }, { label: 'Q1', path: path.join(docs, 'Reports', 'Q1') });
    await clickIn(app, '.sp-side-row .sp-side-item');
    await waitForValue(() => rowNames(app), ['plan.wydoc'], 'the own folder listed');
  });
});

describe('sync to Hollinet with a linked account', () => {
  let display, profile, keyring, backend, app, folder;
  const names = ['a.txt', 'b.wydoc', 'c.png', 'd.csv', 'e.md'];
  before(async () => {
    display = await startDisplay();
    profile = await makeProfile();
    folder = path.join(profile.documents, 'Sync');
    await mkdir(path.join(folder, 'inner'), { recursive: true });
    await writeFile(path.join(folder, 'inner', 'deeper.txt'), 'not sent: subfolders are not entered');
    for (const name of names) await writeFile(path.join(folder, name), `content of ${name}`);
    await writeFile(path.join(profile.documents, 'elsewhere.txt'), 'not sent: another folder');
    // A record in the older form, token included: the program moves the token into the keyring.
    await saveSettings(profile, {
      onboarded: true,
      account: { id: 'u-1001', email: 'ada@example.com', name: 'Ada Lovelace', linkedAt: 1, jwt: 'good-token' },
    });
    keyring = await startKeyring(profile);
    backend = await startBackend();
    app = await startApp({
      args: ['--app=hollin'],
      display,
      profile,
      env: { ...keyring.env, MARLUNE_TEST_BACKEND_API_URL: backend.url, MARLUNE_TEST_WEB_OFFICE_URL: 'http://127.0.0.1:9' },
    });
    await app.switchTo('wyr-hollin', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await backend?.stop();
    await keyring?.stop();
    await profile?.remove();
    await display?.stop();
  });

  it('uploads exactly the files of the folder whose switch is turned on and marks them', async () => {
    await clickIn(app, `.sp-side-item[title="${profile.documents}"]`);
    await clickIn(app, `.sp-row[data-path="${folder}"] .sp-open`);
    await waitForValue(() => rowNames(app), ['inner', ...names], 'the Sync rows');
    await waitFor(() => app.execute(() => !!document.querySelector('.sp-sync-toggle[title="Sync this folder to Hollinet"]')), {
      message: 'the account seen',
    });
    await clickIn(app, '.sp-sync-toggle');
    await waitFor(() => app.execute(() => document.querySelectorAll('.sp-cloud-badge').length === 5), {
      timeout: 60_000,
      message: 'five synced marks',
    }).catch(async (err) => assert.fail(`${err.message}: ${await app.execute(() => document.querySelector('.sp-error')?.textContent)}`));
    const sent = [...backend.files.values()].map((f) => f.name).sort();
    assert.deepEqual(sent, names);
    for (const f of backend.files.values()) assert.equal(f.bytes.toString(), `content of ${f.name}`);
    assert.equal(await app.execute(() => document.querySelector('.sp-sync-toggle').textContent), 'Sync on');
    // The switch is stored beside the upload, not before it: the file may come after the marks.
    await waitFor(async () => (await readSettings(profile))?.hollin_sync_roots?.documents === true, { message: 'the switch in the settings file' }).catch(
      async (err) => assert.equal((await readSettings(profile))?.hollin_sync_roots?.documents, true, err.message),
    );
  });

  it('sends nothing that a link in the folder points to', async () => {
    const secret = path.join(profile.root, 'id_ed25519');
    await writeFile(secret, '-----BEGIN OPENSSH PRIVATE KEY-----');
    const link = path.join(folder, 'key.txt');
    await symlink(secret, link);
    backend.reset();
    assert.deepEqual(await app.invoke('cloud_upload_file', { jwt: 'good-token', userId: 'u-1001', path: link }), {
      error: `Can't read ${link}: a symbolic link is not uploaded`,
    });
    assert.equal(backend.requests.length, 0);
  });
});

// The page keeps every wyr://fs-change payload it gets in window.__fsEvents.
function keepEvents() {
  window.__fsEvents = [];
  const host = window.__MARLUNE__;
  const previous = host.emit;
  host.emit = (name, payload) => {
    if (name === 'wyr://fs-change') window.__fsEvents.push(payload);
    previous?.(name, payload);
  };
}

describe('folder watching from a page', () => {
  let app;
  let profile;
  let one;
  let two;
  before(async () => {
    profile = await makeProfile();
    one = path.join(profile.root, 'watch one');
    two = path.join(profile.root, 'watch two');
    await mkdir(one, { recursive: true });
    await mkdir(two, { recursive: true });
    await writeFile(path.join(two, 'old.txt'), 'old');
    app = await startApp({ profile });
    await app.switchTo('main', { timeout: 60_000 });
    await app.execute(keepEvents);
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  const events = () => app.execute(() => window.__fsEvents);
  const seen = (kind, p) => async () => (await events()).some((e) => e.kind === kind && e.paths.length === 1 && e.paths[0] === p);
  const waitForEvent = (kind, p) => waitFor(seen(kind, p), { timeout: 15_000, message: `${kind} ${p}` }).catch(async (err) => {
    assert.fail(`${err.message}; events: ${JSON.stringify(await events())}`);
  });

  it('reports creates, renames and deletes below the watched folders, a new subfolder included', async () => {
    assert.deepEqual(await app.invoke('set_sync_folders', { paths: [one, two] }), { value: null });
    await writeFile(path.join(one, 'a.txt'), 'a');
    await waitForEvent('Create(Any)', path.join(one, 'a.txt'));
    await rename(path.join(one, 'a.txt'), path.join(one, 'b.txt'));
    await waitForEvent('Modify(Name(From))', path.join(one, 'a.txt'));
    await waitForEvent('Modify(Name(To))', path.join(one, 'b.txt'));
    const list = await events();
    const from = list.findIndex((e) => e.kind === 'Modify(Name(From))');
    assert.ok(from < list.findIndex((e) => e.kind === 'Modify(Name(To))'), 'From comes before To');
    await rm(path.join(two, 'old.txt'));
    await waitForEvent('Remove(Any)', path.join(two, 'old.txt'));
    await mkdir(path.join(two, 'sub'));
    await writeFile(path.join(two, 'sub', 'new.txt'), 'new');
    await waitForEvent('Create(Any)', path.join(two, 'sub'));
    await waitForEvent('Create(Any)', path.join(two, 'sub', 'new.txt'));
    await writeFile(path.join(two, 'sub', 'new.txt'), 'changed');
    await waitForEvent('Modify(Any)', path.join(two, 'sub', 'new.txt'));
  });

  it('hands a burst of 50,000 creates to every page in order while every window\'s calls stay quick', async () => {
    const burst = path.join(one, 'burst');
    await mkdir(burst);
    assert.deepEqual(await app.invoke('set_sync_folders', { paths: [one] }), { value: null });
    // A cheap call after another, in the page that is shown and in a hidden one, each
    // timed once its page has begun to get the burst.
    const pages = ['main', 'wyr-lettra'];
    for (const label of pages) {
      await app.switchTo(label);
      if (label !== 'main') await app.execute(keepEvents);
      await app.execute(() => {
        window.__fsEvents = [];
        window.__callTimes = [];
        window.__measuring = true;
        (async () => {
          while (window.__measuring) {
            const during = window.__fsEvents.length > 0;
            const t = performance.now();
            await window.__marlune.invoke('plugin:window|is_visible');
            if (during) window.__callTimes.push(performance.now() - t);
          }
        })();
      });
    }
    const count = 50_000;
    const names = Array.from({ length: count }, (_, i) => path.join(burst, `f-${i}`));
    for (const name of names) closeSync(openSync(name, 'w'));
    const slowest = {};
    for (const label of pages) {
      await app.switchTo(label);
      await waitFor(async () => (await app.execute(() => window.__fsEvents.length)) >= count, {
        timeout: 120_000,
        interval: 250,
        message: `every event of the burst in ${label}`,
      });
      const { creates, times } = await app.execute(() => {
        window.__measuring = false;
        return {
          creates: window.__fsEvents.filter((e) => e.kind === 'Create(Any)').map((e) => e.paths),
          times: window.__callTimes,
        };
      });
      assert.deepEqual(creates, names.map((name) => [name]), label);
      assert.ok(times.length > 0, `calls timed in ${label}`);
      slowest[label] = Math.round(Math.max(...times));
    }
    // Each page's scripts of events went out at once and queued in the pages' shared web
    // process ahead of the calls' answers: 18-36 s here; now each page is handed its next
    // script once it has run the last, about 0.1 s (1 s leaves room for a busy machine).
    for (const label of pages)
      assert.ok(slowest[label] < 1000, `calls held while the events came: ${JSON.stringify(slowest)} ms`);
  });

  it('stops reporting a folder once it is no longer watched', async () => {
    assert.deepEqual(await app.invoke('set_sync_folders', { paths: [two] }), { value: null });
    await writeFile(path.join(one, 'late.txt'), 'late');
    await writeFile(path.join(two, 'marker.txt'), 'm');
    await waitForEvent('Create(Any)', path.join(two, 'marker.txt'));
    assert.equal(await seen('Create(Any)', path.join(one, 'late.txt'))(), false);
  });
});
