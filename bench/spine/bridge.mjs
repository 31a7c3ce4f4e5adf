// One bridge call at a time, page to host and back, in the real program (a MARLUNE_TESTING
// build, driven by WebKitWebDriver), interleaved round by round with the least host of our
// own answering a script message handler with reply (bench/reference_host.cpp) on the
// same display. Each figure is a single call, timed in the page (single_calls.js).
// Usage: node bench/spine/bridge.mjs <marlune test binary> <bench build folder> [calls] [rounds]
import { spawn } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [bin, build, callsArg, roundsArg] = process.argv.slice(2);
process.env.MARLUNE_BIN = bin;
const calls = Number(callsArg ?? 1000);
const rounds = Number(roundsArg ?? 7);
const BATCHES = 50;
const BATCH = 20;
const here = path.dirname(fileURLToPath(import.meta.url));
const timing = await readFile(path.join(here, 'single_calls.js'), 'utf8');
const { startApp, startDisplay, makeProfile, waitFor } = await import('../../e2e/harness.mjs');

const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.floor(q * (xs.length - 1))];
const median = (xs) => quantile(xs, 0.5);

const display = await startDisplay();

async function ours() {
  const app = await startApp({ display });
  try {
    await app.switchTo('main');
    // The hidden pages load after the launcher, in the same web process: their start-up
    // work is not the bridge's. Timing starts once all six are in and have settled.
    await waitFor(async () => (await app.labels()).length >= 6, { timeout: 60_000, message: 'every page' });
    await new Promise((r) => setTimeout(r, 3000));
    return await app.executeAsync(
      `${timing}\nconst done = arguments[arguments.length - 1];
       (async () => {
         const single = await timeSingleCalls(() => window.__marlune.invoke('quick_search_index', {}), ${calls});
         const batches = await timeBatches(() => window.__marlune.invoke('quick_search_index', {}), ${BATCHES}, ${BATCH});
         return { single, batches };
       })().then(done);`,
    );
  } finally {
    await app.stop();
  }
}

async function reference() {
  const profile = await makeProfile();
  const script = path.join(profile.root, 'bench.js');
  await writeFile(
    script,
    `${timing}
     (async () => {
       const handler = await timeSingleCalls(() => window.webkit.messageHandlers.ref.postMessage('x'), ${calls});
       const fetched = await timeSingleCalls(() => window.__MARLUNE__.invoke('quick_search_index', {}), ${calls});
       const batches = await timeBatches(() => window.webkit.messageHandlers.ref.postMessage('x'), ${BATCHES}, ${BATCH});
       window.webkit.messageHandlers.report.postMessage(JSON.stringify({ handler, fetched, batches }));
     })();`,
  );
  try {
    return await new Promise((resolve, reject) => {
      const child = spawn(path.join(build, 'bench/reference_host'), [path.join(build, 'dist'), 'main'], {
        env: { ...process.env, ...display.env, ...profile.env, REFERENCE_HOST_SCRIPT: script },
        stdio: ['ignore', 'pipe', 'ignore'],
      });
      let out = '';
      child.stdout.on('data', (d) => (out += d));
      child.on('exit', () => {
        try {
          resolve(JSON.parse(out));
        } catch {
          reject(new Error(`reference_host printed: ${out}`));
        }
      });
    });
  } finally {
    await profile.remove();
  }
}

const f = (x) => x.toFixed(3);
const rows = { median: [], p99: [], refMedian: [], refP99: [], refFetchMedian: [], batch: [], refBatch: [] };
try {
  for (let i = 0; i < rounds; i++) {
    const { single: a, batches } = await ours();
    const b = await reference();
    rows.batch.push(median(batches));
    rows.refBatch.push(median(b.batches));
    rows.median.push(median(a));
    rows.p99.push(quantile(a, 0.99));
    rows.refMedian.push(median(b.handler));
    rows.refP99.push(quantile(b.handler, 0.99));
    rows.refFetchMedian.push(median(b.fetched));
    console.log(
      `round ${i + 1}: bridge median ${f(median(a))} / p99 ${f(quantile(a, 0.99))} ms; ` +
        `reference handler ${f(median(b.handler))} / ${f(quantile(b.handler, 0.99))} ms; reference fetch median ${f(median(b.fetched))} ms; ` +
        `in batches of ${BATCH}: bridge ${f(median(batches))}, reference handler ${f(median(b.batches))} ms a call`,
    );
  }
  console.log(
    `one bridge call over ${rounds} rounds of ${calls}: median ${f(median(rows.median))} ms (goal <= 0.5), ` +
      `p99 ${f(median(rows.p99))} ms; reference message handler ${f(median(rows.refMedian))} / ${f(median(rows.refP99))} ms; ` +
      `median ratio ${(median(rows.median) / median(rows.refMedian)).toFixed(2)}, p99 ratio ${(median(rows.p99) / median(rows.refP99)).toFixed(2)} (goal <= 1.1 each); ` +
        `reference's fetch median ${f(median(rows.refFetchMedian))} ms`,
  );
  console.log(
    `one bridge call, in ${BATCHES} batches of ${BATCH} calls one after another a round: median ${f(median(rows.batch))} ms a call, ` +
      `reference message handler ${f(median(rows.refBatch))} ms; ratio ${(median(rows.batch) / median(rows.refBatch)).toFixed(2)}, ` +
      `per-round median ${median(rows.batch.map((x, i) => x / rows.refBatch[i])).toFixed(2)} (goal <= 1.1)`,
  );
} finally {
  await display.stop();
}
