// The file browser over folders of 10,000 and 50,000 files and folder watching, in the real
// program (a MARLUNE_TESTING build driven by WebKitWebDriver):
// - click on the folder's "Open" to its rows painted, beside one listing of the same folder
//   through the bridge from the same page (interleaved), and one keystroke in the search to
//   the filtered rows painted;
// - folder watching: from a file's creation to wyr://fs-change in a page, and a burst of
//   10,000 creates, against `inotifywait -m -r` on the same folder in the same run.
// Usage: node bench/hollin/files.mjs <marlune test binary> [files, e.g. 10000,50000]
import { spawn } from 'node:child_process';
import { closeSync, openSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { createInterface } from 'node:readline';

const [bin, filesArg] = process.argv.slice(2);
process.env.MARLUNE_BIN = bin;
const counts = (filesArg ?? '10000,50000').split(',').map(Number);
const { makeProfile, startApp, waitFor } = await import('../../e2e/harness.mjs?' + Date.now());

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const painted = `new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))`;

const profile = await makeProfile();
const bigOf = (count) => path.join(profile.documents, `Big-${count}`);
for (const count of counts) {
  const big = bigOf(count);
  await mkdir(big, { recursive: true });
  for (let i = 0; i < count; i++) await writeFile(path.join(big, `file-${String(i).padStart(5, '0')}.txt`), 'x');
}
const settings = path.join(profile.config, 'app.pelmora.marlune');
await mkdir(settings, { recursive: true });
await writeFile(path.join(settings, 'settings.json'), JSON.stringify({ onboarded: true }));

const app = await startApp({ args: ['--app=hollin'], profile });
let inotify;
try {
  await app.switchTo('wyr-hollin', { timeout: 60_000 });
  await waitFor(() => app.execute(() => !!document.querySelector('.sp-side-item')), { message: 'the browser' });
  await app.execute((docs) => document.querySelector(`.sp-side-item[title="${docs}"]`).click(), profile.documents);
  for (const count of counts) {
    const big = bigOf(count);
    await waitFor(() => app.execute((p) => !!document.querySelector(`.sp-row[data-path="${p}"]`), big), { message: 'the Big row' });

    const opens = [];
    const listings = [];
    for (let run = 0; run < 3; run++) {
      opens.push(
        await app.executeAsync(
          new Function('big', 'docs', 'done', `
            const t0 = performance.now();
            document.querySelector('.sp-row[data-path="' + big + '"] .sp-open').click();
            const check = () => {
              const first = document.querySelector('.sp-row .sp-name');
              if (first && first.textContent.startsWith('file-')) ${painted}.then(() => done(performance.now() - t0));
              else setTimeout(check, 1);
            };
            check();`),
          big,
          profile.documents,
        ),
      );
      const backed = await app.execute(() => {
        const crumb = [...document.querySelectorAll('.sp-crumb button')].find((b) => b.textContent === 'Documents');
        crumb.click();
        return true;
      });
      if (backed) await waitFor(() => app.execute((p) => !!document.querySelector(`.sp-row[data-path="${p}"]`), big), { message: 'back' });
      listings.push(
        await app.executeAsync((folder, done) => {
          const t0 = performance.now();
          window.__marlune.invoke('list_directory', { path: folder }).then(
            (rows) => done({ ms: performance.now() - t0, rows: rows.length }),
            (err) => done({ ms: -1, rows: String(err) }),
          );
        }, big),
      );
    }
    if (listings.some((l) => l.ms < 0 || l.rows !== count)) throw new Error(`the page's own listing: ${JSON.stringify(listings)}`);
    const anchor = median(listings.map((l) => l.ms));
    await app.execute((p) => document.querySelector(`.sp-row[data-path="${p}"] .sp-open`).click(), big);
    await waitFor(() => app.execute(() => document.querySelector('.sp-row .sp-name')?.textContent.startsWith('file-')), { message: 'rows' });
    const keys = await app.executeAsync(
      new Function('done', `
        const input = document.querySelector('.topbar .search input');
        const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
        (async () => {
          const out = [];
          for (let i = 0; i < 20; i++) {
            const t0 = performance.now();
            setValue.call(input, i % 2 ? '' : '0042');
            input.dispatchEvent(new Event('input', { bubbles: true }));
            await Promise.resolve();
            const committed = performance.now() - t0;
            await ${painted};
            out.push({ ms: performance.now() - t0, committed });
            await new Promise((r) => setTimeout(r, 50));
          }
          const idle = [];
          for (let i = 0; i < 10; i++) {
            const t0 = performance.now();
            await ${painted};
            idle.push(performance.now() - t0);
          }
          done({ out, idle });
        })();`),
    );
    console.log(
      `hollin ${count} files: click to rows painted median ${median(opens).toFixed(0)} ms (runs ${opens.map((x) => x.toFixed(0)).join(', ')}), ` +
        `one listing of the folder from the page ${anchor.toFixed(0)} ms (runs ${listings.map((l) => l.ms.toFixed(0)).join(', ')}), ` +
        `ratio ${(median(opens) / anchor).toFixed(2)} (goal <= 1.2); ` +
        `search keystroke to rows painted median ${median(keys.out.map((k) => k.ms)).toFixed(1)} ms ` +
        `(script and render ${median(keys.out.map((k) => k.committed)).toFixed(1)} ms; a frame with no change ${median(keys.idle).toFixed(1)} ms; goal < 16 ms)`,
    );
    // Back to the folder's parent with the search cleared, for the next folder.
    await app.execute(() => {
      const input = document.querySelector('.topbar .search input');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, '');
      input.dispatchEvent(new Event('input', { bubbles: true }));
      [...document.querySelectorAll('.sp-crumb button')].find((b) => b.textContent === 'Documents').click();
    });
  }

  // Folder watching: the page and inotifywait watch the same folder.
  const watched = path.join(profile.root, 'watched');
  await mkdir(watched, { recursive: true });
  await app.execute(() => {
    window.__fs = new Map();
    const host = window.__MARLUNE__;
    const previous = host.emit;
    host.emit = (name, payload) => {
      if (name === 'wyr://fs-change' && payload.kind === 'Create(Any)') window.__fs.set(payload.paths[0], Date.now());
      previous?.(name, payload);
    };
  });
  const answer = await app.invoke('set_sync_folders', { paths: [watched] });
  if (answer.error) throw new Error(answer.error);
  inotify = spawn('inotifywait', ['-m', '-r', '-q', '-e', 'create', '--format', '%w%f', watched], { stdio: ['ignore', 'pipe', 'ignore'] });
  const seenByTool = new Map();
  createInterface({ input: inotify.stdout }).on('line', (line) => seenByTool.set(line, Date.now()));
  // inotifywait says nothing once its watches are set up: wait until a probe file is seen.
  // Each try makes a new file, since opening one that is already there creates nothing.
  const probes = [];
  await waitFor(async () => {
    probes.push(path.join(watched, `probe-${probes.length}`));
    closeSync(openSync(probes.at(-1), 'w'));
    return probes.some((probe) => seenByTool.has(probe));
  }, { message: 'inotifywait ready' });

  const pageLatency = [];
  const toolLatency = [];
  for (let i = 0; i < 40; i++) {
    const file = path.join(watched, `one-${i}`);
    const t0 = Date.now();
    closeSync(openSync(file, 'w'));
    await waitFor(async () => seenByTool.has(file) && (await app.execute((f) => window.__fs.has(f), file)), { interval: 5, message: file });
    pageLatency.push((await app.execute((f) => window.__fs.get(f), file)) - t0);
    toolLatency.push(seenByTool.get(file) - t0);
  }
  console.log(
    `folder watching, creation to event: page median ${median(pageLatency)} ms (max ${Math.max(...pageLatency)}), ` +
      `inotifywait median ${median(toolLatency)} ms (max ${Math.max(...toolLatency)}) over 40 files (goal: within 2x)`,
  );

  const burst = path.join(watched, 'burst');
  await mkdir(burst);
  await waitFor(async () => seenByTool.has(burst) && (await app.execute((f) => window.__fs.has(f), burst)), { message: 'burst folder' });
  const n = 10000;
  const t0 = Date.now();
  for (let i = 0; i < n; i++) closeSync(openSync(path.join(burst, `b-${i}`), 'w'));
  const made = Date.now() - t0;
  const countIn = (paths) => paths.filter((p) => p.startsWith(burst + '/')).length;
  await waitFor(
    async () => countIn([...seenByTool.keys()]) >= n && (await app.execute((b) => [...window.__fs.keys()].filter((p) => p.startsWith(b + '/')).length, burst)) >= n,
    { timeout: 120_000, interval: 200, message: 'the burst' },
  ).catch(() => undefined);
  const pageTimes = await app.execute((b) => [...window.__fs.entries()].filter(([p]) => p.startsWith(b + '/')).map(([, t]) => t), burst);
  const toolTimes = [...seenByTool.entries()].filter(([p]) => p.startsWith(burst + '/')).map(([, t]) => t);
  const rate = (times) => (times.length / Math.max(1, (Math.max(...times) - t0) / 1000)).toFixed(0);
  console.log(
    `folder watching, burst of ${n} creates (made in ${made} ms): page got ${pageTimes.length} events, ${rate(pageTimes)} events/s; ` +
      `inotifywait got ${toolTimes.length}, ${rate(toolTimes)} events/s (goal: no event lost)`,
  );
} finally {
  inotify?.kill();
  await app.stop();
  await profile.remove();
}
