// Which part of the surface a keystroke's time in a long document comes from, in the real
// program (a MARLUNE_TESTING build): the document opened whole, then rounds of styles tried
// in turn on the running page, each with a few characters typed at the end through the
// engine's insertText, timed to the frame after. Prints per style the median of
// insertText and of keystroke → painted over every round.
// Usage: node bench/lettra/bisect.mjs <marlune test binary> [MB, 5 unless told] [styles, e.g. none,flat]
import { mkdir, writeFile } from 'node:fs/promises';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { body } from './largeBody.mjs';

const [bin, mbArg, stylesArg] = process.argv.slice(2);
process.env.MARLUNE_BIN = bin;
const { makeProfile, startApp, waitFor } = await import('../../e2e/harness.mjs');
const MB = Number(mbArg ?? 5);
const ROUNDS = Number(process.env.MARLUNE_BENCH_RUNS ?? 3);
const KEYS = 3;
const STYLES = {
  none: '',
  flat: '.ed-scroll { display: block; } .ed-scroll > .page { margin: 0 auto; }',
  pageblock: '.page { display: block; }',
  bothblock: '.ed-scroll { display: block; } .ed-scroll > .page { margin: 0 auto; display: block; }',
  bidi: '.page :is(p, h1, h2, h3) { unicode-bidi: normal; }',
  nocontain: '.ed-scroll { contain: none; }',
  bars: '.ed-statusbar, .ed-ribbon-row, .ed-bar { display: none; }',
  layers: '.page td, .page th { position: static; } .page .tableWrapper { overflow-x: visible; }',
  visibility: '.page .ProseMirror > * { content-visibility: auto; contain-intrinsic-size: auto 24px; }',
};
const tried = (stylesArg ?? 'none,flat,bidi,bars').split(',');
const html = body(MB * 1024 * 1024);
const profile = await makeProfile();
const folder = path.join(profile.documents, 'Pelmora Marlune');
await mkdir(folder, { recursive: true });
const file = path.join(folder, 'Large.wydoc');
await writeFile(file, JSON.stringify({ id: 'dl', kind: 'lettra', preset: 'document', title: 'Large', updated: 1, path: file, cloud: false, body: html, meta: {} }));
const settings = path.join(profile.config, 'app.pelmora.marlune');
await mkdir(settings, { recursive: true });
await writeFile(path.join(settings, 'settings.json'), JSON.stringify({ onboarded: true, recents: [{ id: 'dl', kind: 'lettra', title: 'Large', updated: 1, path: file, cloud: false }] }));
const app = await startApp({ args: ['--app=lettra'], profile });
// Resident and peak memory of the web processes under the program, in MB.
function webMemory(pid) {
  const out = [];
  const walk = (p) => {
    for (const t of readdirSync(`/proc/${p}/task`)) {
      for (const c of readFileSync(`/proc/${p}/task/${t}/children`, 'utf8').trim().split(/\s+/).filter(Boolean)) {
        const status = readFileSync(`/proc/${c}/status`, 'utf8');
        if (/^Name:\s*WebKitWebProces/m.test(status)) out.push(['VmRSS', 'VmHWM'].map((k) => Math.round(Number(status.match(new RegExp(`${k}:\\s*(\\d+)`))[1]) / 1024)).join('/'));
        walk(c);
      }
    }
  };
  try {
    walk(pid);
  } catch {}
  return out.join(' ');
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
try {
  await app.switchTo('wyr-lettra', { timeout: 60_000 });
  await waitFor(() => app.execute(() => !!document.querySelector('.app-home .doc')), { timeout: 60_000 });
  const t0 = Date.now();
  await app.execute(() => document.querySelector('.app-home .doc').click());
  const last = [...html.matchAll(/<h2>([^<]*)<\/h2>/g)].at(-1)[1];
  await waitFor(
    () => app.execute((text) => [...document.querySelectorAll('.page .ProseMirror > h2')].at(-1)?.textContent === text, last),
    { timeout: 900_000, interval: 500 },
  );
  console.log(`whole ${Date.now() - t0} ms`);
  await waitFor(async () => (await app.execute(() => document.querySelector('.ed-stat-status')?.textContent)) === 'Saved · Large.wydoc', { timeout: 900_000, interval: 500 });
  const rows = Object.fromEntries(tried.map((n) => [n, { exec: [], painted: [] }]));
  for (let round = 0; round < ROUNDS; round++) {
    for (const name of tried) {
      // Each keystroke is started in the page and its figures read back once it has painted:
      // one may take longer than a script call may last.
      // Restyling a long document may take longer than a script call may last.
      await app.execute((css) => {
        window.__bisectStyled = false;
        setTimeout(() => {
          let style = document.getElementById('bisect-style');
          if (!style) {
            style = document.createElement('style');
            style.id = 'bisect-style';
            document.head.append(style);
          }
          style.textContent = css;
          void document.querySelector('.page .ProseMirror').offsetHeight;
          requestAnimationFrame(() => setTimeout(() => (window.__bisectStyled = true), 0));
        }, 0);
      }, STYLES[name] ?? name);
      await waitFor(() => app.execute(() => window.__bisectStyled), { timeout: 900_000, interval: 200 });
      await new Promise((r) => setTimeout(r, 1500));
      const keys = [];
      for (let i = 0; i < KEYS; i++) {
        await app.execute(() => {
          window.__bisectKey = null;
          setTimeout(() => {
            const pm = document.querySelector('.page .ProseMirror');
            const sel = getSelection();
            if (!pm.contains(sel.anchorNode)) {
              let text = pm.lastElementChild;
              while (text.lastChild) text = text.lastChild;
              sel.collapse(text, text.length ?? 0);
            }
            const t = performance.now();
            document.execCommand('insertText', false, 'x');
            const exec = performance.now() - t;
            requestAnimationFrame(() => setTimeout(() => (window.__bisectKey = [Math.round(exec), Math.round(performance.now() - t)]), 0));
          }, 0);
        });
        keys.push(await waitFor(() => app.execute(() => window.__bisectKey), { timeout: 900_000, interval: 200 }));
        await new Promise((r) => setTimeout(r, 200));
      }
      for (const [exec, total] of keys) {
        rows[name].exec.push(exec);
        rows[name].painted.push(total);
      }
      console.log(`round ${round} ${name}: ${keys.map(([e, t]) => `${t}(${e})`).join(' ')}; web process MB rss/peak ${webMemory(await app.pid())}`);
    }
  }
  for (const name of tried) console.log(`${name.padEnd(12)} painted median ${median(rows[name].painted)} ms, insertText median ${median(rows[name].exec)} ms`);
  console.log(`load ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
} finally {
  await app.stop();
  await profile.remove();
}
process.exit(0);
