// An editor that finishes loading behind the command palette: the palette keeps the
// keys, by real key presses through the X server, for every kind of editor, with its
// code still on the way (a fresh page) and already loaded.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, startDisplay, waitFor } from './harness.mjs';
import { mainWindow, saveSettings } from './pages.mjs';

const DOCS = [
  { id: 'dfocus01', kind: 'lettra', preset: 'document', title: 'Focus letter', file: 'Focus letter.wydoc', body: '<p>Letter text</p>', meta: {} },
  {
    id: 'dfocus02', kind: 'tallix', preset: 'blank', title: 'Focus sheet', file: 'Focus sheet.wysheet',
    body: { rows: 20, cols: 6, cells: { A1: 'one' }, colWidths: [96, 96, 96, 96, 96, 96], rowHeights: Array(20).fill(24) },
  },
  {
    id: 'dfocus03', kind: 'ravelle', preset: 'presentation', title: 'Focus deck', file: 'Focus deck.wypres',
    body: { theme: 'clean', font: 'system-ui', slides: [{ id: 'sf1', bg: '#ffffff', elements: [] }] },
  },
  { id: 'dfocus04', kind: 'note', title: 'Focus note', file: 'Focus note.wynote', body: '<p>Note text</p>' },
];

// The element that shows once each editor has mounted.
const MOUNTED = { lettra: '.ProseMirror', tallix: '.sheet-editor', ravelle: '.sl-editor', note: '.note-editor .ProseMirror' };

describe('an editor that mounts while the palette is open', () => {
  let display;
  let profile;
  let app;
  let win;
  const files = {};
  before(async () => {
    display = await startDisplay({ compositor: false });
    profile = await makeProfile();
    const product = path.join(profile.documents, 'Pelmora Marlune');
    await mkdir(product, { recursive: true });
    const now = Date.now();
    for (const [i, { file, ...doc }] of DOCS.entries()) {
      files[doc.kind] = path.join(product, file);
      await writeFile(files[doc.kind], JSON.stringify({ ...doc, updated: now - i, path: files[doc.kind], cloud: false }));
    }
    await saveSettings(profile, {
      onboarded: true,
      recents: DOCS.map((d, i) => ({ id: d.id, kind: d.kind, title: d.title, updated: now - i, path: files[d.kind], cloud: false })),
    });
    // Every file read is held, so the palette is open before the editor arrives.
    app = await startApp({ display, profile, env: { MARLUNE_TEST_TASK_DELAY_MS: '400' } });
    await app.switchTo('main', { timeout: 60_000 });
    win = await mainWindow(app);
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
    await display?.stop();
  });

  const homeShown = () =>
    waitFor(() => app.execute(() => document.querySelectorAll('.office-home .oh-recent').length === 4), {
      timeout: 60_000,
      message: 'the office home with its recents',
    });

  async function round(doc) {
    await app.x.run('xdotool', 'windowactivate', '--sync', win.id).catch(() => undefined);
    await app.x.run('xdotool', 'windowfocus', '--sync', win.id).catch(() => undefined);
    // Every focus given to anything outside the palette while it is open.
    await app.execute(() => {
      window.__strayFocus = [];
      window.__strayWatch ??= document.addEventListener(
        'focusin',
        (e) => {
          const overlay = document.querySelector('.cp-overlay');
          if (overlay && !overlay.contains(e.target)) window.__strayFocus.push(e.target.className || e.target.tagName);
        },
        true,
      ) ?? true;
    });
    const index = await app.execute(
      (title) => [...document.querySelectorAll('.oh-recent')].findIndex((b) => b.textContent.includes(title)),
      doc.title,
    );
    await app.click((await app.findAll('.oh-recent'))[index]);
    await app.x.run('xdotool', 'key', 'ctrl+k');
    await waitFor(() => app.execute(() => document.activeElement?.classList.contains('cp-input')), {
      message: 'the focused palette input',
    });
    // The editor arrives behind the palette; two frames give a late focus its chance.
    await waitFor(
      () =>
        app.executeAsync((css, done) => {
          const pane = [...document.querySelectorAll('.tab-pane')].find((p) => p.style.display !== 'none');
          if (!pane?.querySelector(css)) return done(false);
          requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
        }, MOUNTED[doc.kind]),
      { timeout: 60_000, message: `the ${doc.kind} editor behind the palette` },
    );
    await app.x.run('xdotool', 'type', '--delay', '30', 'zqx');
    await waitFor(() => app.execute(() => document.querySelector('.cp-input')?.value === 'zqx'), {
      message: 'what was typed in the palette',
    }).catch(async (err) => {
      const seen = await app.execute(() => ({ value: document.querySelector('.cp-input')?.value, active: document.activeElement?.className }));
      throw new Error(`${err.message}: ${JSON.stringify(seen)}`);
    });
    assert.deepEqual(await app.execute(() => window.__strayFocus), [], 'nothing outside the palette took the focus');
    assert.equal(await app.execute(() => document.activeElement?.classList.contains('cp-input')), true);
    await app.x.run('xdotool', 'key', 'Escape');
    await waitFor(() => app.execute(() => !document.querySelector('.cp-overlay')), { message: 'the palette closed' });
    const pane = await app.execute(
      () => [...document.querySelectorAll('.tab-pane')].find((p) => p.style.display !== 'none')?.textContent ?? '',
    );
    assert.equal(/[zqx]{2}/.test(pane), false, `nothing typed reached the ${doc.kind} editor`);
    await app.click(await app.find('.tab.is-active .tab-close'));
    await homeShown();
  }

  for (let cycle = 1; cycle <= 3; cycle++) {
    it(`round ${cycle}: each editor, its code still loading and then loaded`, async () => {
      // A fresh page has none of the editors' code yet.
      await app.execute(() => location.reload());
      await app.switchTo('main', { timeout: 60_000 });
      await homeShown();
      for (const doc of DOCS) await round(doc);
      for (const doc of DOCS) await round(doc);
      for (const doc of DOCS) {
        const stored = JSON.parse(await readFile(files[doc.kind], 'utf8'));
        assert.equal(JSON.stringify(stored.body).includes('qx'), false, `${doc.kind} file untouched`);
      }
    });
  }
});
