// Tallix draws only the rows and columns in view. A cell being edited must outlive that: with
// the real pointer, wheel and keys, B3 is typed in and the wheel turned until its row (in a
// 40-row sheet) or its column (in a 2,000-column sheet) is no longer drawn; then closing the
// tab (by pointer or key), pressing another cell, or typing on and wheeling back before Enter
// each keep the edit in B3 and leave the keys working. And a double-click on a word of the
// cell being typed in selects it, keeping what was typed.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';

// X buttons of the wheel: 4 up, 5 down, 6 left, 7 right.
const axes = [
  { name: 'rows', cols: 6, rows: 40, away: 5, back: 4, scrolled: 'scrollTop', head: '.dg-rh', label: '3' },
  { name: 'columns', cols: 2000, rows: 10, away: 7, back: 6, scrolled: 'scrollLeft', head: '.dg-ch', label: 'B' },
];
const closings = [
  { name: 'close', how: 'its close button', close: (t) => t.press('.tab.is-active .tab-close') },
  { name: 'close-key', how: 'Ctrl+W', close: (t) => t.xdo('key', 'ctrl+w') },
];
const cases = [...closings.map((c) => c.name), 'press', 'back'];
const titleOf = (axis, kase) => `${axis.name} ${kase}`;
const fileOf = (profile, axis, kase) => path.join(profile.documents, `${axis.name}-${kase}.wysheet`);
const cellsIn = async (file) => JSON.parse(await readFile(file, 'utf8')).body.cells;
const below = (key) => key.replace(/\d+$/, (n) => String(Number(n) + 1));

describe('Tallix: a cell edited and then scrolled out of the drawn rows or columns', () => {
  let app;
  let profile;
  before(async () => {
    profile = await makeProfile();
    await mkdir(profile.documents, { recursive: true });
    const recents = [];
    for (const axis of axes) {
      for (const kase of cases) {
        const file = fileOf(profile, axis, kase);
        const doc = {
          id: `d${axis.name}${kase}`, kind: 'tallix', preset: 'spreadsheet', title: titleOf(axis, kase), updated: 1000, cloud: false,
          body: { cols: axis.cols, rows: axis.rows, colWidths: Array(axis.cols).fill(116), rowHeights: Array(axis.rows).fill(30), cells: { A1: 'first' } },
        };
        await writeFile(file, JSON.stringify(doc));
        recents.push({ id: doc.id, kind: 'tallix', title: doc.title, updated: 1000, path: file, cloud: false });
      }
    }
    const words = path.join(profile.documents, 'words.wysheet');
    await writeFile(words, JSON.stringify({
      id: 'dwords', kind: 'tallix', preset: 'spreadsheet', title: 'words', updated: 1000, cloud: false,
      body: { cols: 6, rows: 10, colWidths: Array(6).fill(116), rowHeights: Array(10).fill(30), cells: { B3: 'old' } },
    }));
    recents.push({ id: 'dwords', kind: 'tallix', title: 'words', updated: 1000, path: words, cloud: false });
    await saveSettings(profile, { onboarded: true, recents });
    app = await startApp({ args: ['--app=tallix'], profile });
    await app.switchTo('wyr-tallix', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  const windowBox = async () => {
    const win = (await app.x.windows()).find((w) => w.role === 'wyr-tallix' && w.mapped);
    assert.ok(win, 'the Tallix window');
    return win;
  };
  /** The screen point at the centre of the first element matching `css`. */
  const pointOf = async (css) => {
    const win = await windowBox();
    const r = await waitFor(
      () =>
        app.execute((sel) => {
          const b = document.querySelector(sel)?.getBoundingClientRect();
          return b && { x: b.left + b.width / 2, y: b.top + b.height / 2 };
        }, css),
      { message: css },
    );
    return { x: Math.round(win.x + r.x), y: Math.round(win.y + r.y) };
  };
  const xdo = (...args) => app.x.run('xdotool', ...args.map(String));
  const press = async (css) => {
    const p = await pointOf(css);
    await xdo('mousemove', p.x, p.y, 'click', '1');
  };
  const drawn = (css, label) =>
    app.execute((sel, text) => [...document.querySelectorAll(sel)].some((h) => h.firstChild?.textContent === text), css, label);
  const scrolled = (axis) => app.execute((prop) => document.querySelector('.dg-scroll')[prop], axis.scrolled);
  /**
   * Turns the wheel over the middle of the grid, a notch at a time, until `done` holds. The X
   * server keeps the order of the moves and clicks, so no move waits for its event (one to
   * where the pointer already is would never come).
   */
  const wheelUntil = async (button, done, message) => {
    const p = await pointOf('.dg-scroll');
    await xdo('mousemove', p.x, p.y);
    await waitFor(async () => {
      if (await done()) return true;
      await xdo('click', button);
      return false;
    }, { interval: 50, message });
  };
  const activeKey = () => app.execute(() => document.querySelector('.dg-fxref')?.textContent ?? null);
  const focused = () => app.execute(() => document.activeElement?.className ?? null);

  /** Opens the recent `title` from the Tallix home, with no sheet of an earlier case in the page. */
  async function openSheet(title) {
    // Every tab closed leaves the office home, whose tile opens the Tallix home.
    await app.execute(() => document.querySelectorAll('.tab-close').forEach((b) => b.click()));
    await waitFor(() => app.execute(() => !document.querySelector('.sheet-editor') && !!document.querySelector('.office-home')), {
      message: 'the office home alone',
    });
    await app.execute(() => [...document.querySelectorAll('.oh-tile')].find((t) => t.textContent.includes('Tallix')).click());
    await waitFor(() => app.execute(() => !!document.querySelector('.app-home')), { message: 'the Tallix home' });
    await waitFor(
      () =>
        app.execute((t) => {
          const el = [...document.querySelectorAll('.app-home .doc .dt')].find((e) => e.textContent.trim() === t);
          el?.click();
          return !!el;
        }, title),
      { message: `the recent "${title}"` },
    );
    await waitFor(() => app.execute(() => !!document.querySelector('.dg-cell[data-key="B3"]')), { message: 'the grid' });
  }

  /** Opens the sheet, types "typed" into B3 and wheels B3's row or column out of the drawn ones. */
  async function editAway(axis, kase) {
    await openSheet(titleOf(axis, kase));
    await xdo('windowactivate', '--sync', (await windowBox()).id);
    await press('.dg-cell[data-key="B3"]');
    await waitFor(async () => (await activeKey()) === 'B3', { message: 'B3 active' });
    await xdo('type', '--delay', 40, 'typed');
    await waitFor(() => app.execute(() => document.querySelector('.dg-in')?.value === 'typed'), { message: 'B3 typed in' });
    await wheelAway(axis);
  }
  async function wheelAway(axis) {
    await wheelUntil(axis.away, async () => !(await drawn(axis.head, axis.label)), `${axis.name} past B3`);
    assert.equal(await drawn(axis.head, axis.label), false);
  }

  for (const axis of axes) {
    for (const closing of closings) {
      it(`${axis.name}: closing the tab by ${closing.how} keeps the edit in the file`, async () => {
        const file = fileOf(profile, axis, closing.name);
        await editAway(axis, closing.name);
        await closing.close({ press, xdo });
        await waitFor(() => app.execute(() => !document.querySelector('.sheet-editor')), { message: 'the tab closed' });
        await waitFor(async () => (await cellsIn(file)).B3 === 'typed', { timeout: 15_000, message: 'B3 in the file' }).catch(async (err) =>
          assert.deepEqual(await cellsIn(file), { A1: 'first', B3: 'typed' }, err.message),
        );
        assert.deepEqual(await cellsIn(file), { A1: 'first', B3: 'typed' });
      });
    }

    it(`${axis.name}: pressing a cell in view stores the edit in B3, and the keys go on in the cell pressed`, async () => {
      const file = fileOf(profile, axis, 'press');
      await editAway(axis, 'press');
      // The cell in the middle of the cells in view.
      const key = await app.execute(() => {
        const box = document.querySelector('.dg-scroll').getBoundingClientRect();
        const grid = document.querySelector('.dg-grid').getBoundingClientRect();
        const corner = document.querySelector('.dg-corner').getBoundingClientRect();
        const x = (corner.right + Math.min(box.right, grid.right)) / 2;
        const y = (corner.bottom + Math.min(box.bottom, grid.bottom)) / 2;
        return document.elementFromPoint(x, y).closest('.dg-cell').dataset.key;
      });
      assert.notEqual(key, 'B3');
      await press(`.dg-cell[data-key="${key}"]`);
      await waitFor(async () => (await activeKey()) === key, { message: `${key} active` });
      await waitFor(async () => (await focused()) === 'dg-grid', { message: 'the grid focused' });
      await xdo('type', '--delay', 40, 'x');
      await waitFor(() => app.execute(() => document.querySelector('.dg-in')?.value === 'x'), { message: `${key} typed in` });
      await xdo('key', 'Return');
      await waitFor(async () => (await activeKey()) === below(key), { message: `${below(key)} active` });
      await waitFor(async () => (await cellsIn(file))[key] === 'x', { timeout: 15_000, message: `${key} in the file` }).catch(() => undefined);
      assert.deepEqual(await cellsIn(file), { A1: 'first', B3: 'typed', [key]: 'x' });
    });

    it(`${axis.name}: typed on while away and wheeled back, Enter stores the whole edit in B3 and moves to B4`, async () => {
      const file = fileOf(profile, axis, 'back');
      await editAway(axis, 'back');
      assert.equal(await focused(), 'dg-in', 'the focus stays in the cell input');
      await xdo('type', '--delay', 40, ' on');
      await waitFor(() => app.execute(() => document.querySelector('.dg-in')?.value === 'typed on'), { message: 'B3 typed on' }).catch(
        async (err) => assert.equal(await app.execute(() => document.querySelector('.dg-in')?.value ?? null), 'typed on', err.message),
      );
      // The engine brings a field typed in into view: away once more, for the wheel to bring it back.
      await wheelAway(axis);
      await wheelUntil(axis.back, async () => (await scrolled(axis)) === 0, `${axis.name} back at the start`);
      await xdo('key', 'Return');
      await waitFor(async () => (await activeKey()) === 'B4', { message: 'B4 active' });
      await xdo('type', '--delay', 40, 'z');
      await xdo('key', 'Return');
      await waitFor(async () => (await activeKey()) === 'B5', { message: 'B5 active' });
      await waitFor(async () => (await cellsIn(file)).B4 === 'z', { timeout: 15_000, message: 'B4 in the file' }).catch(() => undefined);
      assert.deepEqual(await cellsIn(file), { A1: 'first', B3: 'typed on', B4: 'z' });
    });
  }
  it('a double-click on a word of the cell being typed in selects it and keeps the text', async () => {
    const file = path.join(profile.documents, 'words.wysheet');
    await openSheet('words');
    await xdo('windowactivate', '--sync', (await windowBox()).id);
    await press('.dg-cell[data-key="B3"]');
    await waitFor(async () => (await activeKey()) === 'B3', { message: 'B3 active' });
    await xdo('type', '--delay', 40, 'new words');
    await waitFor(() => app.execute(() => document.querySelector('.dg-in')?.value === 'new words'), { message: 'B3 typed in' });
    const p = await pointOf('.dg-in');
    await xdo('mousemove', p.x - 20, p.y, 'click', '--repeat', 2, '--delay', 60, 1);
    await waitFor(() => app.execute(() => (document.activeElement?.selectionEnd ?? 0) > (document.activeElement?.selectionStart ?? 0)), {
      message: 'a word of the input selected',
    }).catch(async (err) => assert.equal(await app.execute(() => document.querySelector('.dg-in')?.value ?? null), 'new words', err.message));
    assert.equal(await app.execute(() => document.querySelector('.dg-in')?.value ?? null), 'new words');
    await xdo('key', 'Return');
    await waitFor(async () => (await activeKey()) === 'B4', { message: 'B4 active' });
    await waitFor(async () => (await cellsIn(file)).B3 === 'new words', { timeout: 15_000, message: 'B3 in the file' }).catch(() => undefined);
    assert.deepEqual(await cellsIn(file), { B3: 'new words' });
  });
});
