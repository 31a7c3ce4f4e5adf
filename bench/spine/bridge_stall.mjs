// Another window's trivial call while a page saves a large document: the longest round
// trip of the launcher's calls during one write_text_file of the given size from the
// Lettra page, beside the saving page's own serialisation of that body (which holds the
// script thread the two pages share, and so sets the floor). Interleaved rounds.
// Usage: node bench/spine/bridge_stall.mjs <marlune test binary> [megabytes] [rounds]
import path from 'node:path';

const [bin, mbArg, roundsArg] = process.argv.slice(2);
process.env.MARLUNE_BIN = bin;
const megabytes = Number(mbArg ?? 20);
const rounds = Number(roundsArg ?? 7);
const { startApp, waitFor } = await import('../../e2e/harness.mjs');
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const app = await startApp();
// The hidden pages load after the launcher, in the same web process: their start-up
// work is not the save's. Rounds start once all six are in and have settled.
await waitFor(async () => (await app.labels()).length >= 6, { timeout: 60_000, message: 'every page' });
await new Promise((r) => setTimeout(r, 3000));
const stalls = [];
const serialisations = [];
try {
  const target = path.join(app.profile.documents, 'large.txt');
  for (let i = 0; i < rounds; i++) {
    // The body is made and its serialisation timed before the launcher's calls start.
    await app.switchTo('wyr-lettra');
    const serialised = await app.execute((target, megabytes) => {
      window.__contents = 'x'.repeat(megabytes << 20) + Math.random();
      window.__contents.charCodeAt(window.__contents.length >> 1); // flattened before it is timed
      const s = performance.now();
      JSON.stringify({ cmd: 'write_text_file', args: { path: target, contents: window.__contents } });
      return performance.now() - s;
    }, target, megabytes);
    // The launcher calls one after another and records each call's span on the wall clock
    // (the two pages' own clocks start apart).
    await app.switchTo('main');
    await app.execute(() => {
      const spans = (window.__spans = []);
      window.__calling = true;
      (async () => {
        while (window.__calling) {
          const start = Date.now();
          await window.__marlune.invoke('quick_search_index', {});
          spans.push([start, Date.now()]);
        }
      })();
    });
    await app.switchTo('wyr-lettra');
    const [saveStart, saveEnd, refused] = await app.executeAsync(async (target, done) => {
      const start = Date.now();
      window.__marlune.invoke('write_text_file', { path: target, contents: window.__contents }).then(
        () => done([start, Date.now()]),
        (error) => done([start, Date.now(), String(error?.message ?? error)]),
      );
    }, target);
    await app.switchTo('main');
    const spans = await app.execute(() => {
      window.__calling = false;
      return window.__spans;
    });
    if (refused) {
      console.log(`another window's trivial call while a page saves ${megabytes} MB: the host refused the save after ${saveEnd - saveStart} ms: ${refused}`);
      break;
    }
    const during = spans.filter(([a, b]) => b >= saveStart && a <= saveEnd);
    const stall = Math.max(0, ...during.map(([a, b]) => b - a));
    stalls.push(stall);
    serialisations.push(serialised);
    console.log(`round ${i + 1}: longest other-window call ${stall} ms during a ${saveEnd - saveStart} ms save; serialisation ${serialised.toFixed(0)} ms`);
  }
  if (stalls.length) {
    console.log(
      `another window's trivial call while a page saves ${megabytes} MB: median longest ${median(stalls)} ms, ` +
        `the page's serialisation ${median(serialisations).toFixed(0)} ms (goal: <= serialisation + 50 ms)`,
    );
  }
} finally {
  await app.stop();
}
