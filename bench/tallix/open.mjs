// Opening a large sheet in the real program (a MARLUNE_TESTING build driven by
// WebKitWebDriver): from the click on its card in Tallix's home to the grid's first cells
// painted, beside the page's own read of the same file through the bridge and JSON.parse
// of it, in the same page and interleaved with it.
// Usage: node bench/tallix/open.mjs <marlune test binary> [rows] [columns] [filled columns]
import { mkdir, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';

const [bin, rowsArg, colsArg, filledArg] = process.argv.slice(2);
process.env.MARLUNE_BIN = bin;
const rows = Number(rowsArg ?? 100_000);
const COLS = Math.min(26, Number(colsArg ?? 26));
const FILLED = Math.min(COLS, Number(filledArg ?? COLS));
const RUNS = 3;
const { makeProfile, startApp, waitFor } = await import('../../e2e/harness.mjs?' + Date.now());

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const words = 'north south east west stock order paid open'.split(' ');

// Numbers in most of the filled columns, a few of words: about 40 MB for 100,000 x 26, all filled.
function sheetText() {
  const parts = [];
  for (let r = 1; r <= rows; r++) {
    for (let c = 0; c < FILLED; c++) {
      const value = c % 5 === 4 ? words[(r + c) % words.length] : String(((r * 31 + c * 17) % 997) + 1);
      parts.push(`"${String.fromCharCode(65 + c)}${r}":"${value}"`);
    }
  }
  const body = `{"cols":${COLS},"rows":${rows},"colWidths":[${Array(COLS).fill(116)}],"rowHeights":[${Array(rows).fill(30)}],"cells":{${parts.join(',')}}}`;
  return `{"id":"dbenchopen","kind":"tallix","preset":"spreadsheet","title":"Large","updated":1700000000000,"cloud":false,"body":${body}}`;
}

const profile = await makeProfile();
const file = path.join(profile.documents, 'Large.wysheet');
await writeFile(file, sheetText());
const { size } = await stat(file);
console.error(`sheet written: ${(size / 1e6).toFixed(1)} MB`);
const settings = path.join(profile.config, 'app.pelmora.marlune');
await mkdir(settings, { recursive: true });
await writeFile(
  path.join(settings, 'settings.json'),
  JSON.stringify({
    onboarded: true,
    recents: [{ id: 'dbenchopen', kind: 'tallix', title: 'Large', updated: 1_700_000_000_000, path: file, cloud: false }],
  }),
);

const app = await startApp({ args: ['--app=tallix'], profile });
try {
  await app.switchTo('wyr-tallix', { timeout: 60_000 });
  await waitFor(() => app.execute(() => !!document.querySelector('.app-home .doc')), { timeout: 60_000, message: 'the card' });
  const opens = [];
  const reads = [];
  const stalls = [];
  const parses = [];
  for (let run = 0; run < RUNS; run++) {
    // Started in one script and polled from here: an open may outlast a script's time limit.
    await app.execute(() => {
      const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      // A closed editor's grid may stay in the page: only a cell drawn after the click counts.
      const before = new Set(document.querySelectorAll('.dg-cell[data-key="A1"] .dg-val'));
      window.__openMs = undefined;
      // The longest the page went without running a timer while the sheet opened: how long
      // every window of the web process stood still.
      window.__stallMs = 0;
      let tick = performance.now();
      const t0 = tick;
      document.querySelector('.app-home .doc').click();
      const check = () => {
        const now = performance.now();
        window.__stallMs = Math.max(window.__stallMs, now - tick);
        tick = now;
        const cells = [...document.querySelectorAll('.dg-cell[data-key="A1"] .dg-val')];
        if (cells.some((c) => !before.has(c))) painted().then(() => (window.__openMs = performance.now() - t0));
        else setTimeout(check, 1);
      };
      check();
    });
    await waitFor(() => app.execute(() => window.__openMs !== undefined), { timeout: 300_000, interval: 250, message: 'the grid' });
    opens.push(await app.execute(() => window.__openMs));
    stalls.push(await app.execute(() => window.__stallMs));
    // Closing the tab unmounts the editor, so the next click opens the file afresh.
    await app.execute(() => document.querySelector('.tab.is-active .tab-close').click());
    await waitFor(() => app.execute(() => !document.querySelector('.sheet-editor') && !!document.querySelector('.app-home .doc')), {
      timeout: 60_000,
      message: 'home again',
    });
    await app.execute((p) => {
      window.__readMs = undefined;
      const t0 = performance.now();
      window.__marlune.invoke('read_text_file', { path: p }).then((text) => {
        const t1 = performance.now();
        const doc = JSON.parse(text);
        window.__parseMs = performance.now() - t1;
        window.__readMs = doc.body.cells.A1 ? performance.now() - t0 : -1;
      }, () => (window.__readMs = -1));
    }, file);
    await waitFor(() => app.execute(() => window.__readMs !== undefined), { timeout: 300_000, interval: 250, message: 'the read' });
    reads.push(await app.execute(() => window.__readMs));
    parses.push(await app.execute(() => window.__parseMs));
    console.error(`run ${run + 1}: open ${opens.at(-1).toFixed(0)} ms (longest stall ${stalls.at(-1).toFixed(0)} ms), read + parse ${reads.at(-1).toFixed(0)} ms`);
  }
  if (reads.some((ms) => ms < 0)) throw new Error('the page could not read the sheet');
  const ours = median(opens);
  const anchor = median(reads);
  console.log(
    `tallix open ${rows.toLocaleString('en-US')} x ${COLS} sheet (${(rows * FILLED).toLocaleString('en-US')} cells, ${(size / 1e6).toFixed(0)} MB), card click to grid painted: ` +
      `median ${ours.toFixed(0)} ms (runs ${opens.map((x) => x.toFixed(0)).join(', ')}); the page's read + JSON.parse ` +
      `${anchor.toFixed(0)} ms (runs ${reads.map((x) => x.toFixed(0)).join(', ')}); ratio ${(ours / anchor).toFixed(2)} (goal <= 1.3); ` +
      `the longest the page stood still while opening: median ${median(stalls).toFixed(0)} ms, beside its JSON.parse alone ${median(parses).toFixed(0)} ms`,
  );
} finally {
  await app.stop();
  await profile.remove();
}
