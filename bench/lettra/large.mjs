// Lettra with large documents in the real program (a MARLUNE_TESTING build driven by
// WebKitWebDriver), each row beside an anchor measured in the same run:
// - open: from the click on the document's card to its text painted, and the web
//   process's peak memory, beside the least host (bench/reference_host.cpp) fetching the
//   same HTML and putting it into a contenteditable;
// - keystroke: one typed character at the end until painted, beside the same in that
//   contenteditable; and until the file on disk holds it, beside the editor's own
//   serialisation of the document plus the save wait;
// - autosave: the page's longest stall while a document holding a large picture saves
//   after a keystroke, beside the same document without the picture;
// - photos: the 20 MB document with ten 10 MB photos through it: its open, peak and
//   keystroke beside the same anchors as the 20 MB document's, and beside the same document
//   without the photos; its autosave beside that document's.
// Runs are interleaved; every open starts a fresh process, so each peak is its own.
// Usage: node bench/lettra/large.mjs <marlune test binary> <reference_host> [rows, e.g. open,picture,photos]
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, readFile, readdir, readlink, realpath, rm, stat, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { deflateSync } from 'node:zlib';
import { body } from './largeBody.mjs';

const [bin, refHost, rowsArg] = process.argv.slice(2);
process.env.MARLUNE_BIN = bin;
const rows = new Set((rowsArg ?? 'open,picture,photos').split(','));
const RUNS = Number(process.env.MARLUNE_BENCH_RUNS ?? 3);
const DOC_MB = Number(process.env.MARLUNE_BENCH_DOC_MB ?? 20);
const PICTURE_MB = Number(process.env.MARLUNE_BENCH_PICTURE_MB ?? 10);
const SAVES = 5;
const SAVE_WAIT_MS = 600;
const { makeProfile, startApp, startDisplay, waitFor } = await import('../../e2e/harness.mjs?' + Date.now());

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const list = (xs, digits = 0) => xs.map((x) => x.toFixed(digits)).join(', ');
const mb = (kb) => kb / 1024;

// A PNG of noise, stored without compression, whose data: URL is about `megabytes` long.
function pictureUrl(megabytes) {
  const width = 1600;
  const height = Math.ceil((megabytes * 1024 * 1024 * 0.75) / (width * 3 + 1));
  const raw = Buffer.alloc((width * 3 + 1) * height);
  let seed = 12345;
  for (let i = 0; i < raw.length; i++) {
    if (i % (width * 3 + 1) === 0) continue;
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    raw[i] = seed >> 16;
  }
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])));
    return Buffer.concat([head, data, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, { level: 0 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  return `data:image/png;base64,${png.toString('base64')}`;
}

const documentFile = (id, title, file, html) =>
  JSON.stringify({ id, kind: 'lettra', preset: 'document', title, updated: 1_700_000_000_000, path: file, cloud: false, body: html, meta: {} });

async function profileWith(docs) {
  const profile = await makeProfile();
  const folder = path.join(profile.documents, 'Pelmora Marlune');
  await mkdir(folder, { recursive: true });
  const recents = [];
  for (const { id, title, html } of docs) {
    const file = path.join(folder, `${title}.wydoc`);
    await writeFile(file, documentFile(id, title, file, html));
    recents.push({ id, kind: 'lettra', title, updated: 1_700_000_000_000, path: file, cloud: false });
  }
  const settings = path.join(profile.config, 'app.pelmora.marlune');
  await mkdir(settings, { recursive: true });
  await writeFile(path.join(settings, 'settings.json'), JSON.stringify({ onboarded: true, recents }));
  return { profile, file: (title) => path.join(folder, `${title}.wydoc`) };
}

// Processes and their peaks, from /proc.
async function processes() {
  const found = [];
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const fields = (await readFile(`/proc/${name}/stat`, 'utf8')).replace(/^.*\) /s, '').split(' ');
      const comm = (await readFile(`/proc/${name}/comm`, 'utf8')).trim();
      found.push({ pid: Number(name), ppid: Number(fields[1]), comm });
    } catch {
      // gone
    }
  }
  return found;
}
async function webProcessPeakKb(rootPid) {
  const all = await processes();
  const inTree = new Set([rootPid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const p of all) if (!inTree.has(p.pid) && inTree.has(p.ppid)) (inTree.add(p.pid), (grew = true));
  }
  let peak = 0;
  for (const p of all) {
    if (!inTree.has(p.pid) || !p.comm.startsWith('WebKitWebProces')) continue;
    try {
      const status = await readFile(`/proc/${p.pid}/status`, 'utf8');
      peak = Math.max(peak, Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0));
    } catch {
      // gone
    }
  }
  return peak;
}
async function hostPid(profile) {
  const exe = await realpath(bin);
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if ((await readlink(`/proc/${name}/exe`)) !== exe) continue;
      if ((await readFile(`/proc/${name}/environ`, 'utf8')).includes(`XDG_CONFIG_HOME=${profile.config}\0`)) return Number(name);
    } catch {
      // gone, or not ours to read
    }
  }
  throw new Error('the program is not running');
}

// The anchor: the least host fetching the body and putting it into a contenteditable,
// then one character typed at its end.
const ANCHOR_SCRIPT = `(async () => {
  const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  await painted();
  const t0 = performance.now();
  const html = await (await fetch('/body.html')).text();
  const host = document.createElement('div');
  host.contentEditable = 'true';
  host.innerHTML = html;
  document.body.append(host);
  await painted();
  const openMs = performance.now() - t0;
  host.focus();
  const selection = getSelection();
  selection.selectAllChildren(host);
  selection.collapseToEnd();
  await painted();
  const k0 = performance.now();
  document.execCommand('insertText', false, 'x');
  await painted();
  window.webkit.messageHandlers.report.postMessage(JSON.stringify({ openMs, keyMs: performance.now() - k0 }));
})();`;

async function anchorRun(display, html) {
  const dist = await mkdtemp(path.join(os.tmpdir(), 'lettra-anchor-'));
  try {
    await writeFile(path.join(dist, 'index.html'), '<!doctype html><html><head><meta charset="utf-8"><title>anchor</title></head><body></body></html>');
    await writeFile(path.join(dist, 'body.html'), html);
    await writeFile(path.join(dist, 'anchor.js'), ANCHOR_SCRIPT);
    const child = spawn(refHost, [dist, 'main'], {
      env: { ...process.env, ...display.env, REFERENCE_HOST_SCRIPT: path.join(dist, 'anchor.js'), WEBKIT_A11Y_BUS_ADDRESS: '', NO_AT_BRIDGE: '1' },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let out = '';
    child.stdout.on('data', (d) => (out += d));
    const exited = new Promise((r) => child.on('exit', r));
    // The peak only grows; the last reading before the host ends is its peak.
    let peak = 0;
    let done = false;
    void exited.then(() => (done = true));
    while (!done) {
      peak = Math.max(peak, await webProcessPeakKb(child.pid));
      if (out.includes('\n')) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    peak = Math.max(peak, await webProcessPeakKb(child.pid));
    await exited;
    const result = JSON.parse(out.trim().split('\n').pop());
    return { ...result, peakKb: peak };
  } finally {
    await rm(dist, { recursive: true, force: true });
  }
}

const painted = `const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));`;

async function openCard(app, title) {
  await waitFor(() => app.execute(() => !!document.querySelector('.app-home .doc')), { timeout: 60_000, message: 'the cards' });
  // Started in one script and polled from here: an open may outlast a script's time limit.
  await app.execute(
    new Function(
      'title',
      `${painted}
      window.__openMs = undefined;
      const card = [...document.querySelectorAll('.app-home .doc')].find((c) => c.querySelector('.dt')?.textContent === title);
      const t0 = performance.now();
      window.__clickAt = t0;
      card.click();
      const check = () => {
        const content = document.querySelector('.page .ProseMirror');
        if (content && content.childElementCount > 1) painted().then(() => (window.__openMs = performance.now() - t0));
        else setTimeout(check, 1);
      };
      check();`,
    ),
    title,
  );
  await waitFor(() => app.execute(() => window.__openMs !== undefined), { timeout: 900_000, interval: 250, message: 'the text' });
  return app.execute(() => window.__openMs);
}

// A long body opens in runs: the text shows first, the rest follows. Until the last
// section's heading is the editor's last, from the click.
async function wholeAfterClick(app, lastHeading) {
  await app.execute(
    new Function(
      'last',
      `${painted}
      window.__wholeMs = undefined;
      const check = () => {
        const headings = document.querySelectorAll('.page .ProseMirror > h2');
        if (headings.length && headings[headings.length - 1].textContent === last) painted().then(() => (window.__wholeMs = performance.now() - window.__clickAt));
        else setTimeout(check, 50);
      };
      check();`,
    ),
    lastHeading,
  );
  await waitFor(() => app.execute(() => window.__wholeMs !== undefined), { timeout: 900_000, interval: 250, message: 'the whole document' });
  return app.execute(() => window.__wholeMs);
}

const status = (app) => app.execute(() => document.querySelector('.ed-stat-status')?.textContent ?? '');

async function oursRun(html) {
  const { profile, file } = await profileWith([{ id: 'dbenchlarge', title: 'Large', html }]);
  const app = await startApp({ args: ['--app=lettra'], profile });
  try {
    await app.switchTo('wyr-lettra', { timeout: 60_000 });
    const openMs = await openCard(app, 'Large');
    const wholeMs = await wholeAfterClick(app, [...html.matchAll(/<h2>([^<]*)<\/h2>/g)].at(-1)[1]);
    // Once the whole document is in: its peak, and the keystroke in all of it.
    const peakKb = await webProcessPeakKb(await hostPid(profile));
    // A saved document is rewritten once after opening; the keystroke comes after that.
    await waitFor(async () => (await status(app)) === 'Saved · Large.wydoc', { timeout: 900_000, interval: 250, message: 'the first save' });
    const before = (await stat(file(('Large')))).mtimeMs;
    console.error(`  ours open ${openMs.toFixed(0)} ms, whole ${wholeMs.toFixed(0)} ms, peak ${mb(peakKb).toFixed(0)} MB`);
    // Typed from a task of its own: the script that asks for it answers at once, however
    // long the keystroke holds the page.
    await app.execute(
      new Function(
        `${painted}
        window.__keyMs = undefined;
        window.__keyAt = undefined;
        setTimeout(() => {
          window.__keyAt = Date.now();
          const t0 = performance.now();
          document.execCommand('insertText', false, 'x');
          painted().then(() => (window.__keyMs = performance.now() - t0));
        }, 0);`,
      ),
    );
    // The file is replaced whole when written: its time changes once.
    const asked = Date.now();
    let writtenAt;
    for (;;) {
      const now = Date.now();
      if ((await stat(file('Large'))).mtimeMs !== before) {
        writtenAt = now;
        break;
      }
      if (now - asked > 900_000) throw new Error('the keystroke was not written');
      await new Promise((r) => setTimeout(r, 20));
    }
    await waitFor(() => app.execute(() => window.__keyMs !== undefined), { timeout: 900_000, interval: 250, message: 'the keystroke' });
    const keyMs = await app.execute(() => window.__keyMs);
    const writtenMs = writtenAt - (await app.execute(() => window.__keyAt));
    const saved = JSON.parse(await readFile(file('Large'), 'utf8'));
    if (!saved.body.endsWith('x</p></blockquote>') && !saved.body.includes('x</p></td></tr></tbody></table>')) throw new Error('the file lacks the keystroke');
    // What writing this document costs the page at least: the editor's HTML and the file's JSON.
    await app.execute(() => {
      window.__serialiseMs = undefined;
      setTimeout(() => {
        const editor = document.querySelector('.page .ProseMirror').editor;
        const t0 = performance.now();
        const text = JSON.stringify({ body: editor.getHTML() });
        window.__serialiseMs = text.length > 0 ? performance.now() - t0 : -1;
      }, 0);
    });
    await waitFor(() => app.execute(() => window.__serialiseMs !== undefined), { timeout: 900_000, interval: 250, message: 'the serialisation' });
    const serialiseMs = await app.execute(() => window.__serialiseMs);
    return { openMs, wholeMs, peakKb, keyMs, writtenMs, serialiseMs };
  } finally {
    await app.stop();
    await profile.remove();
  }
}

// The longest the page is held while one autosave runs: after a keystroke, from its
// paint until the status says saved again.
async function autosaveStalls(app, title) {
  const stalls = [];
  for (let i = 0; i < SAVES; i++) {
    await app.execute(
      new Function(
        'saved',
        `${painted}
        window.__stall = undefined;
        document.execCommand('insertText', false, 'y');
        painted().then(() => {
          const shown = () => document.querySelector('.ed-stat-status').textContent;
          let last = performance.now();
          let longest = 0;
          let editing = false;
          const tick = () => {
            const now = performance.now();
            longest = Math.max(longest, now - last);
            last = now;
            if (shown() !== saved) editing = true;
            if (editing && shown() === saved) window.__stall = longest;
            else setTimeout(tick, 0);
          };
          setTimeout(tick, 0);
        });`,
      ),
      `Saved · ${title}.wydoc`,
    );
    await waitFor(() => app.execute(() => window.__stall !== undefined), { timeout: 120_000, interval: 100, message: 'the autosave' });
    stalls.push(await app.execute(() => window.__stall));
  }
  return stalls;
}

// The longest stall per autosave of `ours` beside the same text without pictures.
async function autosaveRow(what, ours, plain) {
  const { profile } = await profileWith([
    { id: 'dbenchpicture', title: 'Picture', html: ours },
    { id: 'dbenchplain', title: 'Plain', html: plain },
  ]);
  const app = await startApp({ args: ['--app=lettra'], profile });
  const stalls = [];
  const anchor = [];
  try {
    await app.switchTo('wyr-lettra', { timeout: 60_000 });
    for (let round = 0; round < 2; round++) {
      for (const title of round % 2 ? ['Plain', 'Picture'] : ['Picture', 'Plain']) {
        await openCard(app, title);
        await waitFor(async () => (await status(app)) === `Saved · ${title}.wydoc`, { timeout: 900_000, message: 'the first save' });
        // A long body takes the focus once it is whole: the keys typed before would go nowhere.
        await waitFor(() => app.execute(() => document.activeElement === document.querySelector('.page .ProseMirror')), {
          timeout: 900_000,
          interval: 250,
          message: 'the editor focused, its body whole',
        });
        (title === 'Picture' ? stalls : anchor).push(...(await autosaveStalls(app, title)));
        await app.execute(() => document.querySelector('.tab.is-active .tab-close').click());
        await waitFor(() => app.execute(() => !document.querySelector('.page .ProseMirror')), { timeout: 60_000, message: 'the tab closed' });
      }
    }
  } finally {
    await app.stop();
    await profile.remove();
  }
  const extra = median(stalls) - median(anchor);
  console.log(
    `lettra autosave, ${(ours.length / 1e6).toFixed(1)} MB document holding ${what}: longest page stall per save ` +
      `median ${median(stalls).toFixed(0)} ms (${list(stalls)}); the same document without ${what} ${median(anchor).toFixed(0)} ms ` +
      `(${list(anchor)}); extra ${extra.toFixed(0)} ms (goal <= +50 ms)`,
  );
}

async function pictureRow() {
  const text = body(100_000);
  const half = text.indexOf('<h2>Section 20<');
  const withPicture = `${text.slice(0, half)}<img src="${pictureUrl(PICTURE_MB)}">${text.slice(half)}`;
  await autosaveRow(`a ${PICTURE_MB} MB picture`, withPicture, text);
}

// The largest document a user makes: the 20 MB text with ten 10 MB photos through it. Its
// open and keystroke beside the anchors of the 20 MB document's rows and beside the same
// text without them, then its autosave.
async function photosRow() {
  const PHOTOS = 10;
  const text = body(DOC_MB * 1024 * 1024);
  const photo = `<p><img src="${pictureUrl(PICTURE_MB)}"></p>`;
  const sections = text.match(/<h2>Section \d+</g).length;
  let withPhotos = '';
  let from = 0;
  for (let i = 1; i <= PHOTOS; i++) {
    const at = text.indexOf(`<h2>Section ${Math.floor((i * sections) / (PHOTOS + 1))}<`);
    withPhotos += text.slice(from, at) + photo;
    from = at;
  }
  withPhotos += text.slice(from);
  const what = `${PHOTOS} photos of ${PICTURE_MB} MB`;
  console.error(`body: ${(withPhotos.length / 1e6).toFixed(1)} MB with ${what}, ${(text.length / 1e6).toFixed(1)} MB without`);
  const display = await startDisplay({ compositor: false });
  const ours = [];
  const anchor = [];
  const plain = [];
  try {
    for (let run = 0; run < RUNS; run++) {
      anchor.push(await anchorRun(display, withPhotos));
      ours.push(await oursRun(withPhotos));
      plain.push(await oursRun(text));
      const [o, a, p] = [ours.at(-1), anchor.at(-1), plain.at(-1)];
      console.error(
        `run ${run + 1}: open ${o.openMs.toFixed(0)} / anchor ${a.openMs.toFixed(0)} / without ${p.openMs.toFixed(0)} ms, ` +
          `peak ${mb(o.peakKb).toFixed(0)} / ${mb(a.peakKb).toFixed(0)} / ${mb(p.peakKb).toFixed(0)} MB, ` +
          `key painted ${o.keyMs.toFixed(0)} / ${a.keyMs.toFixed(0)} / ${p.keyMs.toFixed(0)} ms, written ${o.writtenMs.toFixed(0)} / ${p.writtenMs.toFixed(0)} ms, ` +
          `serialisation ${o.serialiseMs.toFixed(0)} ms`,
      );
    }
  } finally {
    await display.stop();
  }
  // The goals of the 20 MB document's rows, each beside its anchor; and the same without the photos.
  const size = `${(withPhotos.length / 1e6).toFixed(0)} MB document holding ${what}`;
  const row = (name, key, anchors, goal, unit = 'ms', f = (x) => x) => {
    const of = (runs, k = key) => runs.map((r) => f(r[k]));
    const [om, am, pm] = [median(of(ours)), median(anchors), median(of(plain))];
    console.log(
      `lettra ${name} the ${size}: median ${om.toFixed(0)} ${unit} (${list(of(ours))}); anchor ${am.toFixed(0)} ${unit} (${list(anchors)}); ` +
        `ratio ${(om / am).toFixed(2)} (goal ${goal}); without the photos ${pm.toFixed(0)} ${unit} (${list(of(plain))})`,
    );
  };
  row('open, card click to text painted, of', 'openMs', anchor.map((r) => r.openMs), '<= 1.5');
  row('open, card click to the whole document painted, of', 'wholeMs', anchor.map((r) => r.openMs), '(none: the text shows first)');
  row('open, web process peak, of', 'peakKb', anchor.map((r) => mb(r.peakKb)), '<= 1.5', 'MB', mb);
  row('keystroke until painted in', 'keyMs', anchor.map((r) => r.keyMs), '<= 1.5');
  row(
    `keystroke until written (anchor: the editor's serialisation + the ${SAVE_WAIT_MS} ms save wait) in`,
    'writtenMs',
    ours.map((r) => r.serialiseMs + SAVE_WAIT_MS),
    '<= 1',
  );
  await autosaveRow(what, withPhotos, text);
}

async function openRow() {
  const html = body(DOC_MB * 1024 * 1024);
  console.error(`body: ${(html.length / 1e6).toFixed(1)} MB`);
  const display = await startDisplay({ compositor: false });
  const ours = [];
  const anchor = [];
  try {
    for (let run = 0; run < RUNS; run++) {
      anchor.push(await anchorRun(display, html));
      console.error(`run ${run + 1}: anchor open ${anchor.at(-1).openMs.toFixed(0)} ms, key ${anchor.at(-1).keyMs.toFixed(0)} ms`);
      ours.push(await oursRun(html));
      const a = anchor.at(-1);
      const o = ours.at(-1);
      console.error(
        `run ${run + 1}: open ${o.openMs.toFixed(0)} ms / anchor ${a.openMs.toFixed(0)} ms, peak ${mb(o.peakKb).toFixed(0)} / ${mb(a.peakKb).toFixed(0)} MB, ` +
          `key painted ${o.keyMs.toFixed(0)} / ${a.keyMs.toFixed(0)} ms, written ${o.writtenMs.toFixed(0)} ms, serialisation ${o.serialiseMs.toFixed(0)} ms`,
      );
    }
  } finally {
    await display.stop();
  }
  const row = (name, o, a, goal, unit = 'ms', f = (x) => x) => {
    const om = f(median(o));
    const am = f(median(a));
    console.log(
      `lettra ${name}: median ${om.toFixed(0)} ${unit} (${list(o.map(f))}); anchor ${am.toFixed(0)} ${unit} (${list(a.map(f))}); ratio ${(om / am).toFixed(2)} (goal ${goal})`,
    );
  };
  const size = `${(html.length / 1e6).toFixed(0)} MB document`;
  row(`open ${size}, card click to text painted`, ours.map((r) => r.openMs), anchor.map((r) => r.openMs), '<= 1.5');
  row(`open ${size}, card click to the whole document painted`, ours.map((r) => r.wholeMs), anchor.map((r) => r.openMs), '(none: the text shows first)');
  row(`open ${size}, web process peak`, ours.map((r) => r.peakKb), anchor.map((r) => r.peakKb), '<= 1.5', 'MB', mb);
  row(`keystroke in the ${size} until painted`, ours.map((r) => r.keyMs), anchor.map((r) => r.keyMs), '<= 1.5');
  row(
    `keystroke in the ${size} until written; anchor: the editor's serialisation + the ${SAVE_WAIT_MS} ms save wait`,
    ours.map((r) => r.writtenMs),
    ours.map((r) => r.serialiseMs + SAVE_WAIT_MS),
    '<= 1',
  );
}

if (rows.has('open')) await openRow();
if (rows.has('picture')) await pictureRow();
if (rows.has('photos')) await photosRow();
process.exit(0);
