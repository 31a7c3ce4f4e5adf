// Tallix in the real executable, as a new user meets it: from the Tallix home a new
// spreadsheet takes labels, numbers and a SUM from real key presses, a column grip is
// dragged with the real pointer, a row is inserted and a column sorted, "Save to…" writes
// exactly the body the sheet holds, and the file reopens from the recents with the same values;
// then the ribbon formats, inserts, sorts and exports CSV, and the chart panel draws the column.
// A sheet of 2,000 columns draws only those in view, each under its own header.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';

const TAB = '\uE004';
const ENTER = '\uE007';
const ESCAPE = '\uE00C';
const LEFT = '\uE012';
const RIGHT = '\uE014';
const UP = '\uE013';
const F2 = '\uE032';

const readDoc = async (file) => JSON.parse(await readFile(file, 'utf8'));
const shown = (app, key) =>
  app.execute((k) => document.querySelector(`.dg-cell[data-key="${k}"] .dg-val`)?.textContent ?? null, key);
const activeKey = (app) => app.execute(() => document.querySelector('.dg-fxref')?.textContent ?? null);
const status = (app) => app.execute(() => document.querySelector('.rb-status')?.textContent ?? null);

async function waitForShown(app, key, text) {
  await waitFor(async () => (await shown(app, key)) === text, { timeout: 15_000, message: `${key} showing "${text}"` }).catch(
    async (err) => assert.equal(await shown(app, key), text, err.message),
  );
}

async function clickText(app, css, text) {
  const clicked = await waitFor(
    () =>
      app.execute(
        (sel, t) => {
          const el = [...document.querySelectorAll(sel)].find((e) => e.textContent.trim() === t);
          if (!el) return false;
          el.click();
          return true;
        },
        css,
        text,
      ),
    { timeout: 30_000, message: `${css} "${text}"` },
  );
  assert.ok(clicked);
}

const clickCell = async (app, key) => app.click(await app.find(`.dg-cell[data-key="${key}"]`));

describe('Tallix spreadsheets', () => {
  let app;
  let profile;
  let target;
  before(async () => {
    profile = await makeProfile();
    target = path.join(profile.documents, 'Pelmora Marlune', 'Budget.wysheet');
    await saveSettings(profile, { onboarded: true });
    app = await startApp({ args: ['--app=tallix'], profile });
    await app.switchTo('wyr-tallix', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('a new spreadsheet takes labels, numbers and a SUM typed with real keys', async () => {
    await clickText(app, '.app-home button', '+ New spreadsheet');
    await clickText(app, '.modal .preset .pt', 'Spreadsheet');
    await waitFor(() => app.execute(() => !!document.querySelector('.dg-grid')), { message: 'the grid' });
    // Focused with its text selected, the field takes the typed title in place of the old one.
    await app.execute(() => {
      const field = document.querySelector('.sheet-editor .rb-title');
      field.focus();
      field.select();
    });
    await app.sendKeys(await app.find('.sheet-editor .rb-title'), 'Budget');
    assert.equal(await app.execute(() => document.querySelector('.sheet-editor .rb-title').value), 'Budget');
    await clickCell(app, 'A1');
    const grid = await app.find('.dg-grid');
    await app.sendKeys(grid, `Rent${TAB}1200${ENTER}${LEFT}Food${TAB}300${ENTER}${LEFT}Travel${TAB}450${ENTER}=SUM(B1:B3)${ENTER}`);
    await waitForShown(app, 'B4', '1950');
    assert.equal(await activeKey(app), 'B5');
    // F2 opens the formula for editing; Escape leaves it as it was.
    await app.sendKeys(grid, `${UP}${F2}9${ESCAPE}`);
    await waitFor(async () => (await app.execute(() => document.querySelector('.dg-in'))) === null, { message: 'editing ended' });
    assert.equal(await app.execute(() => document.querySelector('.dg-fxin').value), '=SUM(B1:B3)');
    assert.deepEqual(
      await app.execute(() => {
        const cell = document.querySelector('.dg-cell[data-key="B4"]');
        return [cell.classList.contains('is-formula'), getComputedStyle(cell.querySelector('.dg-val')).color];
      }),
      [true, 'rgb(26, 158, 75)'],
    );
    assert.deepEqual(
      await Promise.all(['A1', 'B1', 'A2', 'B2', 'A3', 'B3'].map((k) => shown(app, k))),
      ['Rent', '1200', 'Food', '300', 'Travel', '450'],
    );
  });

  it('a column grip dragged with the pointer widens the column', async () => {
    const { grip, top } = await app.execute(() => {
      const r = document.querySelector('.dg-ch .dg-grip-x').getBoundingClientRect();
      return { grip: { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }, top: 0 };
    });
    const win = (await app.x.windows()).find((w) => w.role === 'wyr-tallix' && w.mapped);
    assert.ok(win, 'the Tallix window');
    await app.x.drag(win.x + grip.x, win.y + grip.y + top, win.x + grip.x + 60, win.y + grip.y + top);
    await waitFor(() => app.execute(() => document.querySelector('.dg-cell[data-key="A1"]').style.width === '176px'), {
      message: 'column A 176 px wide',
      timeout: 15_000,
    });
  });

  it('inserts a row above and sorts a column', async () => {
    await clickCell(app, 'A1');
    await clickText(app, '.rb-tab', 'Insert');
    await clickText(app, '.rb-btn', 'Row above');
    await waitForShown(app, 'A2', 'Rent');
    // The moved formula keeps its text, so it now sums the new empty row and the first two.
    await waitForShown(app, 'B5', '1500');
    await clickCell(app, 'A2');
    await clickText(app, '.rb-tab', 'Data');
    await clickText(app, '.rb-btn', 'Sort A → Z');
    await waitForShown(app, 'A1', 'Food');
    assert.deepEqual(
      await Promise.all(['A1', 'B1', 'A2', 'B2', 'A3', 'B3', 'A4', 'B5'].map((k) => shown(app, k))),
      ['Food', '300', 'Rent', '1200', 'Travel', '450', '', '1950'],
    );
  });

  it('"Save to…" writes exactly the body of the sheet', async () => {
    await app.invoke('plugin:test|shown_dialogs', {});
    assert.deepEqual(await app.invoke('plugin:test|answer_dialogs', { answers: [target] }), { value: null });
    await clickText(app, '.rb-tab', 'Share');
    await clickText(app, '.rb-btn', 'Save to…');
    await waitFor(async () => (await status(app))?.endsWith('Saved · Budget.wysheet'), {
      message: 'saved',
      timeout: 15_000,
    });
    const { value: dialogs } = await app.invoke('plugin:test|shown_dialogs', {});
    assert.equal(dialogs[0].name, 'Budget.wysheet');
    assert.deepEqual(dialogs[0].filters, [{ name: 'Spreadsheet', patterns: ['*.wysheet'] }]);
    const saved = await readDoc(target);
    assert.deepEqual(
      { kind: saved.kind, title: saved.title, path: saved.path, cloud: saved.cloud },
      { kind: 'tallix', title: 'Budget', path: target, cloud: false },
    );
    assert.deepEqual(Object.keys(saved.body), ['cols', 'rows', 'colWidths', 'rowHeights', 'cells']);
    assert.deepEqual(saved.body, {
      cols: 6,
      rows: 25,
      colWidths: [176, 116, 116, 116, 116, 116],
      rowHeights: Array(25).fill(30),
      cells: { A1: 'Food', B1: '300', A2: 'Rent', B2: '1200', A3: 'Travel', B3: '450', B5: '=SUM(B1:B3)' },
    });
  });

  it('reopens from the recents with the same values', async () => {
    await app.execute(() => document.querySelector('.sheet-editor .rb-back').click());
    // Back saves first: until it is done, a card of this document would only bring this editor forward.
    await waitFor(() => app.execute(() => !document.querySelector('.sheet-editor')), { message: 'the editor gone' });
    await clickText(app, '.app-home .doc .dt', 'Budget');
    await waitForShown(app, 'B5', '1950');
    assert.deepEqual(
      await Promise.all(['A1', 'B1', 'A3'].map((k) => shown(app, k))),
      ['Food', '300', 'Travel'],
    );
    assert.equal(await app.execute(() => document.querySelector('.dg-cell[data-key="A1"]').style.width), '176px');
  });

  it('formats a cell from Home, adds a row and a column, and sorts Z → A from the ribbon', async () => {
    await clickCell(app, 'B1');
    for (const title of ['Bold', 'Centre', '#fff7d1', 'Decimal']) {
      await app.execute((t) => document.querySelector(`.rb-body [title="${t}"]`).click(), title);
    }
    await waitForShown(app, 'B1', '300.00');
    await clickText(app, '.rb-tab', 'Insert');
    await clickText(app, '.rb-btn', 'Row');
    await clickText(app, '.rb-btn', 'Column');
    await clickCell(app, 'A1');
    await clickText(app, '.rb-tab', 'Data');
    await clickText(app, '.rb-btn', 'Sort Z → A');
    // Whole rows move, formats with them; the empty rows keep their order after the texts.
    await waitForShown(app, 'A1', 'Travel');
    assert.deepEqual(
      await Promise.all(['A1', 'B1', 'A2', 'B2', 'A3', 'B3', 'B5'].map((k) => shown(app, k))),
      ['Travel', '450', 'Rent', '1200', 'Food', '300.00', '1950'],
    );
    await waitFor(async () => (await readDoc(target)).body.rows === 26, { message: 'the saved body', timeout: 15_000 });
    const { body } = await readDoc(target);
    assert.deepEqual(Object.keys(body), ['cols', 'rows', 'colWidths', 'rowHeights', 'cells', 'fmts']);
    assert.deepEqual([body.cols, body.colWidths.length, body.colWidths[6], body.rowHeights.length], [7, 7, 116, 26]);
    assert.deepEqual(body.fmts, { B3: { bold: true, align: 'center', bg: '#fff7d1', num: '0.00' } });
    assert.deepEqual(body.cells, { A1: 'Travel', B1: '450', A2: 'Rent', B2: '1200', A3: 'Food', B3: '300', B5: '=SUM(B1:B3)' });
  });

  it('exports the sheet as CSV through the save dialog', async () => {
    const csv = path.join(profile.documents, 'Budget export.csv');
    await app.invoke('plugin:test|shown_dialogs', {});
    assert.deepEqual(await app.invoke('plugin:test|answer_dialogs', { answers: [csv] }), { value: null });
    await clickText(app, '.rb-tab', 'Share');
    await clickText(app, '.rb-btn', 'Export CSV');
    const text = await waitFor(() => readFile(csv, 'utf8').catch(() => null), { message: 'the CSV file', timeout: 15_000 });
    assert.equal(text, 'Travel,450,,,,,\r\nRent,1200,,,,,\r\nFood,300,,,,,\r\n,,,,,,\r\n,1950,,,,,\r\n');
    const { value: dialogs } = await app.invoke('plugin:test|shown_dialogs', {});
    assert.equal(dialogs[0].name, 'Budget.csv');
    assert.deepEqual(dialogs[0].filters, [{ name: 'CSV', patterns: ['*.csv'] }]);
  });

  it('charts the active column as bars, a line and a pie, and closes on the backdrop', async () => {
    await clickCell(app, 'B1');
    await clickText(app, '.rb-tab', 'Insert');
    await clickText(app, '.rb-btn', 'Chart');
    await waitFor(() => app.execute(() => !!document.querySelector('.cp-card svg')), { message: 'the chart' });
    assert.equal(
      await app.execute(() => document.querySelector('.cp-card .s').textContent),
      'Charting 3 values from column B (B), labelled by column A (Label).',
    );
    // The drawn SVG, parsed again as XML, holds the shapes of each kind.
    const shapes = () =>
      app.execute(() => {
        const xml = new XMLSerializer().serializeToString(document.querySelector('.cp-card svg'));
        const doc = new DOMParser().parseFromString(xml, 'image/svg+xml');
        if (doc.querySelector('parsererror')) return { error: xml };
        const of = (css) => [...doc.querySelectorAll(css)];
        return {
          bars: of('.cp-bar').map((r) => Math.round(Number(r.getAttribute('height')))),
          dots: of('.cp-dot').length,
          slices: of('.cp-slice').map((p) => p.getAttribute('fill')),
          xlabels: of('.cp-xlab').map((t) => t.textContent),
          legend: of('.cp-legend').map((t) => t.textContent),
          title: doc.querySelector('.cp-title')?.textContent,
        };
      });
    assert.deepEqual(await shapes(), { bars: [90, 240, 60], dots: 0, slices: [], xlabels: ['Travel', 'Rent', 'Food'], legend: [], title: 'B' });
    await clickText(app, '.cp-type', 'Line');
    assert.deepEqual((await shapes()).dots, 3);
    await clickText(app, '.cp-type', 'Pie');
    const pie = await shapes();
    assert.deepEqual(pie.slices, ['#ff3217', '#ff8a00', '#1a9e4b']);
    assert.deepEqual(pie.legend, ['Travel · 23%', 'Rent · 62%', 'Food · 15%']);
    const win = (await app.x.windows()).find((w) => w.role === 'wyr-tallix' && w.mapped);
    await app.x.run('xdotool', 'mousemove', '--sync', String(win.x + 8), String(win.y + Math.round(win.height / 2)));
    await app.x.run('xdotool', 'click', '1');
    await waitFor(() => app.execute(() => !document.querySelector('.cp-card')), { message: 'the panel closed', timeout: 15_000 });
  });

  // The engine keeps one undo history for the page: the title bar's Undo must not
  // reach past the field being typed in to the title typed a moment before.
  it('Edit › Undo from the title bar acts on the field in use, never on the title left before', async () => {
    const titleValue = () => app.execute(() => document.querySelector('.sheet-editor .rb-title').value);
    const cellInput = () => app.execute(() => document.querySelector('.dg-in')?.value ?? null);
    const undo = async () => {
      await app.click(await app.find('.tb-m:nth-child(2) .tb-mbtn'));
      await app.click(await app.find('.tb-drop .tb-item'));
      await waitFor(() => app.execute(() => !document.querySelector('.tb-drop')), { message: 'the menu closed' });
    };
    await app.execute(() => {
      const field = document.querySelector('.sheet-editor .rb-title');
      field.focus();
      field.setSelectionRange(field.value.length, field.value.length);
    });
    await app.sendKeys(await app.find('.sheet-editor .rb-title'), ' plan');
    assert.equal(await titleValue(), 'Budget plan');
    await clickCell(app, 'D1');
    const grid = await app.find('.dg-grid');
    await app.sendKeys(grid, `x${ENTER}`);
    await waitForShown(app, 'D1', 'x');

    // The grid has the focus: nothing there takes Undo.
    await undo();
    assert.equal(await titleValue(), 'Budget plan');
    assert.equal(await shown(app, 'D1'), 'x');

    // In the cell's input, Undo takes back its own typing, and no further.
    await app.sendKeys(grid, `${UP}${F2}`);
    await waitFor(async () => (await cellInput()) === 'x', { message: 'D1 open for editing' });
    await app.sendKeys(await app.find('.dg-in'), 'yz');
    // Whether the typing replaces the selected text or follows it is the driver's affair.
    await waitFor(async () => ['yz', 'xyz'].includes(await cellInput()), { message: 'the typed text' });
    await undo();
    await waitFor(async () => (await cellInput()) === 'x', { message: 'the typing taken back' });
    await undo();
    assert.equal(await titleValue(), 'Budget plan');
    await app.sendKeys(await app.find('.dg-in'), ENTER);
    await waitForShown(app, 'D1', 'x');
    await waitFor(async () => (await readDoc(target)).title === 'Budget plan', { message: 'the saved title', timeout: 15_000 });
    const saved = await readDoc(target);
    assert.equal(saved.body.cells.D1, 'x');
    assert.equal(await titleValue(), 'Budget plan');
  });
});

describe('Tallix: a sheet of 2,000 columns', () => {
  let app;
  let profile;
  const cols = 2000;
  const rows = 60;
  before(async () => {
    profile = await makeProfile();
    const file = path.join(profile.documents, 'Wide.wysheet');
    const doc = {
      id: 'dwide001', kind: 'tallix', preset: 'spreadsheet', title: 'Wide', updated: 1000, cloud: false,
      body: { cols, rows, colWidths: Array(cols).fill(116), rowHeights: Array(rows).fill(30), cells: { A1: 'first', KO1: 'far', KO2: 'below' } },
    };
    await mkdir(profile.documents, { recursive: true });
    await writeFile(file, JSON.stringify(doc));
    await saveSettings(profile, { onboarded: true, recents: [{ id: doc.id, kind: 'tallix', title: 'Wide', updated: 1000, path: file, cloud: false }] });
    app = await startApp({ args: ['--app=tallix'], profile });
    await app.switchTo('wyr-tallix', { timeout: 60_000 });
    await clickText(app, '.app-home .doc .dt', 'Wide');
    await waitForShown(app, 'A1', 'first');
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  const drawn = () =>
    app.execute(() => ({ cells: document.querySelectorAll('.dg-cell').length, heads: document.querySelectorAll('.dg-ch').length }));
  // Whether the active cell is inside the scroll area, clear of the sticky headers, and its
  // column's header stands right above it.
  const placed = () =>
    app.execute(() => {
      const cell = document.querySelector('.dg-cell.is-sel').getBoundingClientRect();
      const head = document.querySelector('.dg-ch.is-sel');
      const h = head.getBoundingClientRect();
      const scroll = document.querySelector('.dg-scroll');
      const box = scroll.getBoundingClientRect();
      const corner = document.querySelector('.dg-corner').getBoundingClientRect();
      return {
        head: head.textContent,
        aligned: Math.abs(h.left - cell.left) < 0.5 && Math.abs(h.right - cell.right) < 0.5,
        inside:
          cell.left >= corner.right - 0.5 && cell.right <= box.left + scroll.clientWidth + 0.5 &&
          cell.top >= corner.bottom - 0.5 && cell.bottom <= box.top + scroll.clientHeight + 0.5,
      };
    });

  it('draws only the columns in view, and arrowing right to a far column shows it under its own header', async () => {
    const bounded = ({ cells, heads }) => heads < 40 && cells < 40 * (rows + 1);
    const first = await drawn();
    assert.ok(bounded(first), JSON.stringify(first));
    await clickCell(app, 'A1');
    await app.sendKeys(await app.find('.dg-grid'), RIGHT.repeat(300));
    await waitFor(async () => (await activeKey(app)) === 'KO1', { message: 'KO1 active', timeout: 30_000 });
    await waitForShown(app, 'KO1', 'far');
    await waitForShown(app, 'KO2', 'below');
    const there = await placed();
    assert.deepEqual(there, { head: 'KO', aligned: true, inside: true });
    const after = await drawn();
    assert.ok(bounded(after), JSON.stringify(after));
    assert.equal(await shown(app, 'A1'), null);
  });

  it('scrolled back to the left edge, the first columns come back under their headers', async () => {
    await app.execute(() => {
      document.querySelector('.dg-scroll').scrollLeft = 0;
    });
    await waitForShown(app, 'A1', 'first');
    const aligned = await app.execute(() => {
      const a = document.querySelector('.dg-cell[data-key="A1"]').getBoundingClientRect();
      const head = [...document.querySelectorAll('.dg-ch')].find((h) => h.textContent === 'A').getBoundingClientRect();
      return Math.abs(a.left - head.left) < 0.5 && Math.abs(a.right - head.right) < 0.5;
    });
    assert.ok(aligned);
  });
});
