// The launcher in the real executable, as a new user meets it: the onboarding's
// four steps from a fresh profile, the office home, a new spreadsheet from a
// template, the command palette by real key presses, and a recent whose file
// was deleted meanwhile.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, startDisplay, waitFor } from './harness.mjs';
import { mainWindow, readSettings, saveSettings, tabStrip as strip, waitForStrip } from './pages.mjs';

/** Clicks, through the driver, the first element matching css whose text holds `text`. */
async function clickText(app, css, text) {
  // The page's own text: the driver's rendered text leaves out lines cut with an ellipsis.
  const index = await app.execute(
    (sel, t) => [...document.querySelectorAll(sel)].findIndex((el) => el.textContent.includes(t)),
    css,
    text,
  );
  if (index < 0) throw new Error(`no ${css} reading "${text}"`);
  return app.click((await app.findAll(css))[index]);
}

/** The visible element matching css, once it is there. */
const waitForElement = (app, css, timeout = 10_000) =>
  waitFor(() => app.execute((sel) => !!document.querySelector(sel), css), { message: css, timeout });

/** Real key presses through the X server into the focused launcher window. */
async function focusMain(app) {
  const win = await mainWindow(app);
  await app.x.run('xdotool', 'windowactivate', '--sync', win.id).catch(() => undefined);
  await app.x.run('xdotool', 'windowfocus', '--sync', win.id).catch(() => undefined);
}

/** The program's mapped dialog windows: the native boxes that alert() shows. */
async function messageBoxes(app) {
  const tree = await app.x.run('xwininfo', '-root', '-tree');
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+) .*\("marlune" "Marlune"\)/gm)].map((m) => m[1]);
  const found = [];
  for (const id of ids) {
    try {
      const type = await app.x.prop(id, '_NET_WM_WINDOW_TYPE');
      const info = await app.x.run('xwininfo', '-id', id);
      if (/_NET_WM_WINDOW_TYPE_DIALOG/.test(type) && /IsViewable/.test(info)) found.push(id);
    } catch {
      // gone meanwhile, or no such property
    }
  }
  return found;
}

const obTitle = (app) => app.execute(() => document.querySelector('.ob-title')?.textContent ?? null);

describe('a new user in the launcher window', () => {
  let display;
  let profile;
  let app;
  before(async () => {
    display = await startDisplay({ compositor: false });
    profile = await makeProfile();
    app = await startApp({ display, profile });
    await app.switchTo('main', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
    await display?.stop();
  });

  it('goes through the four onboarding steps; dark applies at once; finishing stores onboarded', async () => {
    await waitForElement(app, '.ob-card', 60_000);
    assert.equal(await obTitle(app), 'Welcome to Marlune.');
    assert.equal(await app.execute(() => !!document.querySelector('.titlebar, .tabstrip, .cp-overlay')), false);

    await app.click(await app.find('.ob-nav .ob-primary'));
    await waitFor(async () => (await obTitle(app)) === 'Pick your look.', { message: 'the look step', timeout: 30_000 });
    assert.equal(await app.execute(() => document.documentElement.classList.contains('dark')), false);

    await clickText(app, '.ob-theme', 'Dark');
    const look = await app.execute(() => ({
      dark: document.documentElement.classList.contains('dark'),
      body: getComputedStyle(document.body).backgroundColor,
      chosen: document.querySelector('.ob-theme.is-active .ob-theme-name').textContent,
    }));
    assert.deepEqual(look, { dark: true, body: 'rgb(11, 11, 14)', chosen: 'Dark' });

    await clickText(app, '.ob-nav .ob-primary', 'Continue');
    await waitFor(async () => (await obTitle(app)) === 'Sign in to sync.', { message: 'the sign-in step', timeout: 30_000 });
    await clickText(app, '.ob-secondary', 'Use offline for now');
    await waitFor(async () => (await obTitle(app)) === "You're all set.", { message: 'the last step', timeout: 30_000 });
    await clickText(app, '.ob-nav .ob-primary', 'Open Marlune');

    await waitForElement(app, '.office-home');
    const stored = await waitFor(async () => {
      const s = await readSettings(profile);
      return s?.onboarded === true && s;
    }, { message: 'onboarded in settings.json' });
    assert.equal(stored.theme, 'dark');
    assert.equal(await app.execute(() => document.documentElement.classList.contains('dark')), true);
  });

  it('then shows the office home with its tiles', async () => {
    const home = await app.execute(() => ({
      tiles: [...document.querySelectorAll('.oh-tile .oh-name')].map((n) => n.textContent),
      title: document.querySelector('.office-home .title').textContent,
      signIn: !!document.querySelector('.oh-bar .btn.sm'),
    }));
    assert.deepEqual(home, { tiles: ['Lettra', 'Ravelle', 'Tallix', 'Hollin'], title: 'Marlune', signIn: true });
    await waitForStrip(app, ['Home*']);
  });

  it('opens a new Tallix spreadsheet from a template in a tab', async () => {
    await clickText(app, '.oh-tile', 'Tallix');
    await waitForStrip(app, ['Home', 'Tallix*']);
    await waitForElement(app, '.app-home .ah-tplgrid .preset');
    await clickText(app, '.app-home .ah-tplgrid .preset', 'Inventory');
    await waitForStrip(app, ['Home', 'Tallix', 'Untitled spreadsheet*']);
    assert.equal(await app.execute(() => document.querySelector('.tab.is-active svg')?.getAttribute('aria-label')), 'Tallix');
  });

  it('Ctrl+K, a query and Enter run the palette item', async () => {
    await focusMain(app);
    await app.x.run('xdotool', 'key', 'ctrl+k');
    await waitFor(() => app.execute(() => document.activeElement?.classList.contains('cp-input')), {
      message: 'the focused palette input',
      timeout: 30_000,
    });
    await app.x.run('xdotool', 'type', '--delay', '40', 'raVelle');
    await waitFor(
      () => app.execute(() => document.querySelector('.cp-row.is-sel .cp-label')?.textContent === 'Open Ravelle'),
      { message: 'the Ravelle row selected', timeout: 30_000 },
    );
    await app.x.run('xdotool', 'key', 'Return');
    await waitForStrip(app, ['Home', 'Tallix', 'Untitled spreadsheet', 'Ravelle*']);
    assert.equal(await app.execute(() => !!document.querySelector('.cp-overlay')), false);
  });
});

describe('a recent whose file was deleted', () => {
  let display;
  let profile;
  let app;
  let gone;
  let kept;
  before(async () => {
    display = await startDisplay({ compositor: false });
    profile = await makeProfile();
    const now = Date.now();
    const doc = (id, title) => ({
      id, kind: 'lettra', preset: 'document', title, updated: now, path: null, cloud: false, body: '<p>Hello</p>', meta: {},
    });
    gone = path.join(profile.documents, 'Old letter.wydoc');
    kept = path.join(profile.documents, 'Minutes.wydoc');
    await writeFile(gone, JSON.stringify(doc('dgone1', 'Old letter')));
    await writeFile(kept, JSON.stringify(doc('dkept1', 'Minutes')));
    const entry = (id, title, p) => ({ cloud: false, id, kind: 'lettra', path: p, title, updated: now });
    await saveSettings(profile, {
      onboarded: true,
      recents: [entry('dgone1', 'Old letter', gone), entry('dkept1', 'Minutes', kept)],
    });
    app = await startApp({ display, profile });
    await app.switchTo('main', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
    await display?.stop();
  });

  it('shows the alert once and leaves the list, on the screen and in the settings', async () => {
    await waitForElement(app, '.oh-tile', 60_000);
    await clickText(app, '.oh-tile', 'Lettra');
    await waitForStrip(app, ['Home', 'Lettra*']);
    const cards = () => app.execute(() => [...document.querySelectorAll('.app-home .doc .dt')].map((d) => d.textContent));
    await waitFor(async () => (await cards()).length === 2, { message: 'two cards', timeout: 30_000 });

    await rm(gone);
    // Record what the page hands to the native message box, and still show it.
    await app.execute(() => {
      const show = window.alert;
      window.__alerts = [];
      window.alert = (message) => {
        window.__alerts.push(String(message));
        show(message);
      };
    });
    await clickText(app, '.app-home .doc', 'Old letter');
    await waitFor(async () => JSON.stringify(await cards()) === '["Minutes"]', { message: 'the card gone', timeout: 30_000 });
    assert.deepEqual(await app.execute(() => window.__alerts), [
      "Couldn't open this file — it may have been moved or deleted.",
    ]);
    await waitFor(async () => (await messageBoxes(app)).length === 1, { message: 'the native message box', timeout: 30_000 });
    await waitForStrip(app, ['Home', 'Lettra*']);

    const stored = await waitFor(async () => {
      const s = await readSettings(profile);
      return s?.recents?.length === 1 && s;
    }, { message: 'the entry removed from settings.json' });
    assert.deepEqual(stored.recents.map((e) => e.id), ['dkept1']);
  });
});
