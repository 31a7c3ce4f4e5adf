// One file, one tab, across the windows, in the real executable: a spreadsheet opened
// from Hollin in its window, then picked again in Tallix's window (started by a second
// launch) through "Open a file" under another path to the same file. The Hollin window
// comes forward with the file's tab active, Tallix's window gets no tab of its own, and
// the edits made before and after both end up in the file. A page that reloads no
// longer holds the files its tabs showed.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, symlink, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { launchApp, makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings, tabStrip, waitForStrip } from './pages.mjs';

const ENTER = '\uE007';

const clickIn = (app, css) =>
  waitFor(
    () =>
      app.execute((sel) => {
        const el = document.querySelector(sel);
        if (!el) return false;
        el.click();
        return true;
      }, css),
    { message: css },
  );

// "Open a file" on Tallix's home, once the home is drawn.
const openAFile = (app) =>
  waitFor(
    () =>
      app.execute(() => {
        const button = [...document.querySelectorAll('.app-home button')].find((b) => b.textContent === 'Open a file');
        button?.click();
        return !!button;
      }),
    { message: 'the "Open a file" button' },
  );

const cellsOf = async (file) => JSON.parse(await readFile(file, 'utf8')).body.cells;

// The X window that has the input focus, as the window manager says.
async function activeWindow(x) {
  const text = await x.run('xprop', '-root', '_NET_ACTIVE_WINDOW');
  return Number(/window id # (0x[0-9a-f]+)/.exec(text)?.[1] ?? 0);
}

async function waitForActive(x, role) {
  await waitFor(
    async () => {
      const win = (await x.windows()).find((w) => w.role === role && w.mapped);
      return win && (await activeWindow(x)) === Number(win.id);
    },
    { message: `${role} active`, timeout: 30_000 },
  );
}

// Types into a cell with the keys of the engine, in the current window's sheet.
async function typeInCell(app, key, text) {
  await app.click(await app.find(`.dg-cell[data-key="${key}"]`));
  await app.sendKeys(await app.find('.dg-grid'), `${text}${ENTER}`);
}

describe('a file that a tab of another window shows', () => {
  let app;
  let profile;
  let file;
  before(async () => {
    profile = await makeProfile();
    file = path.join(profile.documents, 'Copy.wysheet');
    await writeFile(
      file,
      JSON.stringify({
        id: 'dcopy1', kind: 'tallix', preset: 'blank', title: 'Copy', updated: 1, path: null, cloud: false,
        body: { rows: 20, cols: 8, cells: { A1: 'Rent' }, fmts: {}, colWidths: Array(8).fill(100), rowHeights: Array(20).fill(24) },
      }),
    );
    // The same file by another road: a folder link.
    await symlink(profile.documents, path.join(profile.root, 'Shortcut'));
    await saveSettings(profile, { onboarded: true });
    app = await startApp({ args: ['--app=hollin'], profile });
    await app.switchTo('wyr-hollin', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('brings that window and tab forward, adds no tab, and every edit reaches the file', async () => {
    await clickIn(app, `.sp-side-item[title="${profile.documents}"]`);
    await clickIn(app, `.sp-row[data-path="${file}"] .sp-open`);
    await waitForStrip(app, ['Hollin', 'Copy*']);
    await waitFor(() => app.execute(() => !!document.querySelector('.dg-grid')), { message: 'the grid' });
    await typeInCell(app, 'F10', 'ten');
    await waitFor(async () => (await cellsOf(file)).F10 === 'ten', { message: 'F10 saved' });
    // Back on Hollin's own tab, so that the file's tab has to be brought forward.
    await app.execute(() => document.querySelector('.tab').click());
    await waitForStrip(app, ['Hollin*', 'Copy']);

    const second = await launchApp({ args: ['--app=tallix'], display: app.display, profile });
    assert.equal((await second.exited).code, 0);
    await waitForActive(app.x, 'wyr-tallix');
    await app.switchTo('wyr-tallix');
    await waitForStrip(app, ['Tallix*']);
    assert.deepEqual(
      await app.invoke('plugin:test|answer_dialogs', { answers: [path.join(profile.root, 'Shortcut', 'Copy.wysheet')] }),
      { value: null },
    );
    await openAFile(app);

    await waitForActive(app.x, 'wyr-hollin');
    // The Tallix window has answered the open by then: it has no second copy.
    assert.deepEqual(await tabStrip(app), ['Tallix*']);
    assert.equal(await app.execute(() => document.querySelector('.dg-grid')), null);

    await app.switchTo('wyr-hollin');
    await waitForStrip(app, ['Hollin', 'Copy*']);
    await typeInCell(app, 'F11', 'eleven');
    const cells = await waitFor(async () => {
      const now = await cellsOf(file);
      return now.F11 === 'eleven' && now;
    }, { message: 'F11 saved' });
    assert.deepEqual(cells, { A1: 'Rent', F10: 'ten', F11: 'eleven' });
  });

  it('once the page that showed it has reloaded, the other window opens the file itself', async () => {
    await app.execute(() => void setTimeout(() => location.reload(), 0));
    await waitFor(async () => JSON.stringify(await tabStrip(app).catch(() => null)) === '["Hollin*"]', {
      message: 'the Hollin page loaded again',
    });
    await app.switchTo('wyr-tallix');
    await app.invoke('plugin:test|answer_dialogs', { answers: [file] });
    await openAFile(app);
    await waitForStrip(app, ['Tallix', 'Copy*']);
    await waitFor(() => app.execute(() => document.querySelector('.dg-cell[data-key="F11"] .dg-val')?.textContent === 'eleven'), {
      message: 'the sheet as saved',
    });
  });
});
