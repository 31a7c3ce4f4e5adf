// Where one keystroke's time goes in the real program with a large document open (a
// MARLUNE_TESTING build): after the first save, optionally the page left alone a minute
// with its stalls listed (MARLUNE_PROBE_IDLE=1), then one typed character with the time of
// each step from it: the editor's dispatch and view update, the frame, the status, the
// save's bridge request and every stall of the page over 300 ms until it is written.
// Usage: node bench/lettra/timeline.mjs <marlune test binary> [MB, 20 unless told]
import { mkdir, writeFile } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { body } from './largeBody.mjs';

const [bin, mbArg] = process.argv.slice(2);
process.env.MARLUNE_BIN = bin;
const { makeProfile, startApp, waitFor } = await import('../../e2e/harness.mjs');
const MB = Number(mbArg ?? 20);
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
const status = () => app.execute(() => document.querySelector('.ed-stat-status')?.textContent ?? '');
try {
  await app.switchTo('wyr-lettra', { timeout: 60_000 });
  await waitFor(() => app.execute(() => !!document.querySelector('.app-home .doc')), { timeout: 60_000 });
  const t0 = Date.now();
  await app.execute(() => document.querySelector('.app-home .doc').click());
  await waitFor(async () => (await status()) === 'Saved · Large.wydoc', { timeout: 900_000, interval: 500 });
  console.log(`open + first save ${Date.now() - t0} ms`);
  // A long body opens in runs: the keystroke goes into the whole document, once its last
  // section's heading is the editor's last.
  const last = [...html.matchAll(/<h2>([^<]*)<\/h2>/g)].at(-1)[1];
  await waitFor(
    () => app.execute((text) => [...document.querySelectorAll('.page .ProseMirror > h2')].at(-1)?.textContent === text, last),
    { timeout: 900_000, interval: 500 },
  );
  console.log(`whole ${Date.now() - t0} ms`);
  if (process.env.MARLUNE_PROBE_IDLE) {
    // The layout still to do (none once the page has drawn), then the page left alone a minute.
    const layoutMs = await app.execute(() => {
      const t = performance.now();
      void document.querySelector('.page .ProseMirror').lastElementChild.getBoundingClientRect();
      return Math.round(performance.now() - t);
    });
    console.log(`layout left after the first save ${layoutMs} ms`);
    await app.execute(() => {
      window.__gaps = [];
      const s = performance.now();
      let last = s;
      const beat = setInterval(() => {
        const now = performance.now();
        if (now - last > 300) window.__gaps.push([Math.round(last - s), Math.round(now - last)]);
        last = now;
      }, 50);
      setTimeout(() => clearInterval(beat), 60_000);
    });
    await new Promise((r) => setTimeout(r, 65000));
    console.log('idle gaps (at, ms):', JSON.stringify(await app.execute(() => window.__gaps)));
  }
  await app.execute(() => {
    const marks = [];
    window.__marks = marks;
    const start = { t: 0 };
    const mark = (name) => marks.push([name, Math.round(performance.now() - start.t)]);
    const editor = document.querySelector('.page .ProseMirror').editor;
    const view = editor.view;
    const dispatch = view.dispatch.bind(view);
    view.dispatch = (tr) => { mark('dispatch<'); dispatch(tr); mark('dispatch>'); };
    const update = view.updateState.bind(view);
    // Whole-document walks of the new document over 50 ms are marked with what called them.
    const timed = (doc) => {
      for (const name of ['forEach', 'descendants', 'eq', 'nodesBetween']) {
        const own = doc[name].bind(doc);
        doc[name] = (...a) => {
          const t = performance.now();
          try {
            return own(...a);
          } finally {
            const ms = performance.now() - t;
            if (ms > 50) mark(`${name} ${Math.round(ms)} ms from ${(new Error().stack ?? '').split('\n').slice(1, 4).map((l) => l.trim().split('@')[0]).join(' < ')}`);
          }
        };
      }
    };
    view.updateState = (s) => { mark('updateState<'); update(s); mark('updateState>'); timed(view.state.doc); };
    editor.on('update', () => mark('onUpdate'));
    const host = window.__MARLUNE__;
    const it = host.invokeText;
    host.invokeText = (p) => { mark('invokeText< ' + p.length); return it(p).finally(() => mark('invokeText>')); };
    const inv = host.invoke;
    host.invoke = (c, a) => { mark('invoke< ' + c); return inv(c, a).finally(() => mark('invoke> ' + c)); };
    new MutationObserver(() => mark('status ' + document.querySelector('.ed-stat-status').textContent)).observe(document.querySelector('.ed-stat-status'), { childList: true, characterData: true, subtree: true });
    const painted = () => new Promise((r) => requestAnimationFrame(() => { mark('rAF'); setTimeout(r, 0); }));
    setTimeout(() => {
      start.t = performance.now();
      document.execCommand('insertText', false, 'x');
      mark('execCommand>');
      Promise.resolve().then(() => mark('microtask'));
      setTimeout(() => mark('nextTask'), 0);
      painted().then(() => {
        mark('painted');
        let last = performance.now();
        const beat = setInterval(() => {
          const now = performance.now();
          if (now - last > 300) mark('gap ' + Math.round(now - last));
          last = now;
          if (marks.some(([n]) => n.startsWith('status Saved'))) clearInterval(beat);
        }, 50);
      });
    }, 0);
  });
  await waitFor(async () => (await status()) === 'Saved · Large.wydoc' && (await app.execute(() => window.__marks.some(([n]) => n.startsWith('status Saved')))), { timeout: 900_000, interval: 500 });
  for (const [n, t] of await app.execute(() => window.__marks)) console.log(String(t).padStart(8), n);
  console.log(`load ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
} finally {
  await app.stop();
  await profile.remove();
}
process.exit(0);
