// The window shell in the real executable: title bar and tab strip in the saved
// theme, the tab keys, a middle click on a tab, the theme across a restart, the
// maximise button, a resize from the top edge, and the render error report.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { makeProfile, startApp, startDisplay, waitFor } from './harness.mjs';
import { mainWindow, readSettings, saveSettings, tabStrip as strip, waitForStrip } from './pages.mjs';

/** Real key presses through the X server into the focused main window. */
async function press(app, combo) {
  const win = await mainWindow(app);
  await app.x.run('xdotool', 'windowactivate', '--sync', win.id).catch(() => undefined);
  await app.x.run('xdotool', 'windowfocus', '--sync', win.id).catch(() => undefined);
  await app.x.run('xdotool', 'key', combo);
}

/** Screen coordinates of the centre of the first element matching css in main. */
async function screenPoint(app, css, index = 0) {
  const win = await mainWindow(app);
  const box = await app.execute(
    (sel, i) => {
      const r = document.querySelectorAll(sel)[i].getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    },
    css,
    index,
  );
  return { x: Math.round(win.x + box.x), y: Math.round(win.y + box.y) };
}

async function launcher(display, profile) {
  const app = await startApp({ display, profile });
  await app.switchTo('main', { timeout: 60_000 });
  await waitFor(() => app.execute(() => !!document.querySelector('.titlebar') && !!document.querySelector('.tabstrip')), {
    timeout: 60_000,
    message: 'the title bar and tab strip',
  });
  return app;
}

describe('the launcher window shell', () => {
  let display;
  let profile;
  let app;
  before(async () => {
    display = await startDisplay({ compositor: false });
    profile = await makeProfile();
    await saveSettings(profile, { onboarded: true, theme: 'dark' });
    app = await launcher(display, profile);
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
    await display?.stop();
  });

  it('shows the title bar and the tab strip in the saved theme', async () => {
    const look = await app.execute(() => ({
      dark: document.documentElement.classList.contains('dark'),
      body: getComputedStyle(document.body).backgroundColor,
      mirror: localStorage.getItem('wyr-theme'),
      logo: document.querySelector('.tb-logo img').getAttribute('src'),
      menus: [...document.querySelectorAll('.tb-mbtn')].map((b) => b.textContent),
    }));
    assert.deepEqual(look, {
      dark: true,
      body: 'rgb(11, 11, 14)',
      mirror: 'dark',
      logo: 'logo-dark.png',
      menus: ['File', 'Edit', 'View', 'Help'],
    });
    assert.deepEqual(await strip(app), ['Home*']);
  });

  it('Ctrl+T, Ctrl+Tab and Ctrl+W act on the tabs', async () => {
    await app.execute(() => {
      for (const label of ['File', 'New spreadsheet']) {
        [...document.querySelectorAll('.tb-mbtn, .tb-item')].find((b) => b.textContent.startsWith(label)).click();
      }
    });
    await waitForStrip(app, ['Home', 'Tallix*']);
    await press(app, 'ctrl+t');
    await waitForStrip(app, ['Home*', 'Tallix']);
    await press(app, 'ctrl+Tab');
    await waitForStrip(app, ['Home', 'Tallix*']);
    await press(app, 'ctrl+shift+Tab');
    await waitForStrip(app, ['Home*', 'Tallix']);
    await press(app, 'ctrl+w');
    await waitForStrip(app, ['Tallix*']);
    await press(app, 'ctrl+w');
    await waitForStrip(app, ['Home*']);
  });

  it('a middle click closes an inactive tab and keeps the active one', async () => {
    await app.execute(() => {
      for (const label of ['File', 'New presentation', 'File', 'New note']) {
        [...document.querySelectorAll('.tb-mbtn, .tb-item')].find((b) => b.textContent.startsWith(label)).click();
      }
    });
    await waitForStrip(app, ['Home', 'Ravelle', 'Jotta*']);
    const point = await screenPoint(app, '.tab', 1);
    await app.x.run('xdotool', 'mousemove', '--sync', String(point.x), String(point.y));
    await app.x.run('xdotool', 'click', '2');
    await waitForStrip(app, ['Home', 'Jotta*']);
  });

  it('a tab close button reached by focus shows, and the palette gives the focus back when it closes', async () => {
    await waitForStrip(app, ['Home', 'Jotta*']);
    await app.execute(() => document.querySelector('.tab .tab-close').focus());
    await waitFor(() => app.execute(() => getComputedStyle(document.querySelector('.tab .tab-close')).opacity === '1'), {
      message: 'the focused close button shown',
    });
    const focused = () => app.execute(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.tagName);
    assert.equal(await focused(), 'Close Home');
    await press(app, 'ctrl+k');
    await waitFor(async () => (await focused()) === 'Search files or commands', { message: 'the palette search focused' });
    await press(app, 'Escape');
    await waitFor(async () => (await focused()) === 'Close Home', { message: 'the focus back on the close button' });
    assert.equal(await app.execute(() => !!document.querySelector('.cp-overlay')), false);
  });

  it('a press on the top edge resizes the window', async () => {
    const before = await mainWindow(app);
    const x = before.x + Math.round(before.width / 2);
    await app.x.drag(x, before.y + 2, x, before.y + 122);
    const after = await waitFor(async () => {
      const w = await mainWindow(app);
      return w.height < before.height - 60 && w;
    }, { message: 'a shorter window', timeout: 30_000 });
    assert.ok(after.y > before.y, 'the top edge moved down');
  });

  it('a drag on the empty title bar moves the window', async () => {
    const before = await mainWindow(app);
    const from = await screenPoint(app, '.tb-fill');
    await app.x.drag(from.x, from.y, from.x + 120, from.y + 60);
    const after = await waitFor(async () => {
      const w = await mainWindow(app);
      return w.x !== before.x && w;
    }, { message: 'a moved window', timeout: 30_000 });
    assert.ok(Math.abs(after.x - before.x - 120) <= 12, `moved by ${after.x - before.x}`);
    assert.equal(after.width, before.width);
  });

  it('maximise from the title bar makes the button read "Restore", and back', async () => {
    const title = () => app.execute(() => document.querySelectorAll('.tb-wbtn')[1].getAttribute('title'));
    assert.equal(await title(), 'Maximize');
    const point = await screenPoint(app, '.tb-wbtn', 1);
    await app.x.run('xdotool', 'mousemove', '--sync', String(point.x), String(point.y));
    await app.x.run('xdotool', 'click', '1');
    await waitFor(async () => (await title()) === 'Restore', { message: '"Restore"', timeout: 30_000 });
    const win = await mainWindow(app);
    assert.match(await app.x.netState(win.id), /MAXIMIZED/);
    await app.execute(() => document.querySelectorAll('.tb-wbtn')[1].click());
    await waitFor(async () => (await title()) === 'Maximize', { message: '"Maximize"', timeout: 30_000 });
  });

  it('a double click on the empty title bar toggles maximise', async () => {
    const title = () => app.execute(() => document.querySelectorAll('.tb-wbtn')[1].getAttribute('title'));
    for (const expected of ['Restore', 'Maximize']) {
      const point = await screenPoint(app, '.tb-fill');
      await app.x.run('xdotool', 'mousemove', '--sync', String(point.x), String(point.y));
      await app.x.run('xdotool', 'click', '--repeat', '2', '--delay', '80', '1');
      await waitFor(async () => (await title()) === expected, { message: `"${expected}"`, timeout: 30_000 });
    }
  });

  it('a render error in a surface replaces the page with the report', async () => {
    // Hand the tabs a surface no component can draw, through the root's own
    // dispatcher (reached via the runtime's fiber on the shell element).
    await app.execute(() => {
      const shell = document.querySelector('.app-shell');
      const key = Object.keys(shell).find((k) => k.startsWith('__reactFiber$'));
      const root = shell[key].return;
      root.memoizedState.queue.dispatch({ type: 'addTab', surface: { kind: 'app-home', app: 'nonesuch' }, newId: 'broken' });
    });
    const report = await waitFor(
      () => app.execute(() => document.querySelector('[role="alert"]')?.textContent ?? null),
      { message: 'the error report', timeout: 30_000 },
    );
    assert.match(report, /^Marlune hit a render error/);
    assert.match(report, /Window: main · hash: \(none\)/);
    assert.equal(await app.execute(() => !!document.querySelector('.tabstrip')), false);
  });
});

describe('the theme across a restart', () => {
  let display;
  let profile;
  let app;
  before(async () => {
    display = await startDisplay({ compositor: false });
    profile = await makeProfile();
    await saveSettings(profile, { onboarded: true });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
    await display?.stop();
  });

  it('switching to dark changes the page without reload and survives a restart', async () => {
    app = await launcher(display, profile);
    assert.equal(await app.execute(() => document.documentElement.classList.contains('dark')), false);
    await app.execute(() => {
      window.__sameDocument = true;
      [...document.querySelectorAll('.tb-mbtn')].find((b) => b.textContent === 'View').click();
    });
    const items = await waitFor(
      async () => {
        const list = await app.execute(() => [...document.querySelectorAll('.tb-item')].map((b) => b.textContent));
        return list.length > 0 && list;
      },
      { message: 'the View menu' },
    );
    assert.equal(items[0], 'Dark modeCtrl+Shift+D');
    await app.execute(() => document.querySelector('.tb-item').click());
    const now = await app.execute(() => ({
      dark: document.documentElement.classList.contains('dark'),
      same: window.__sameDocument === true,
      body: getComputedStyle(document.body).backgroundColor,
    }));
    assert.deepEqual(now, { dark: true, same: true, body: 'rgb(11, 11, 14)' });
    // The store writes shortly after the last change.
    await waitFor(async () => (await readSettings(profile))?.theme === 'dark', { message: 'the theme in settings.json' });
    await app.stop();

    app = await launcher(display, profile);
    const again = await app.execute(() => ({
      dark: document.documentElement.classList.contains('dark'),
      mirror: localStorage.getItem('wyr-theme'),
    }));
    assert.deepEqual(again, { dark: true, mirror: 'dark' });
  });
});
