// Round trip of a small command through the bridge, page to host and back, in the real
// program (a MARLUNE_TESTING build, driven by WebKitWebDriver).
// Usage: node bench/spine/bridge.mjs <marlune test binary> [calls]
const [bin, callsArg] = process.argv.slice(2);
process.env.MARLUNE_BIN = bin;
const calls = Number(callsArg ?? 2000);
const { startApp: start } = await import('../../e2e/harness.mjs?' + Date.now());
const app = await start();
try {
  await app.switchTo('main');
  const samples = await app.executeAsync(async (n, done) => {
    const out = [];
    for (let i = 0; i < 50; i++) await window.__marlune.invoke('quick_search_index', {});
    // The engine rounds performance.now() to whole milliseconds, so each sample is
    // the mean of a batch of 25 sequential calls.
    for (let i = 0; i < n / 25; i++) {
      const t = performance.now();
      for (let j = 0; j < 25; j++) await window.__marlune.invoke('quick_search_index', {});
      out.push((performance.now() - t) / 25);
    }
    done(out);
  }, calls);
  samples.sort((a, b) => a - b);
  const at = (q) => samples[Math.floor(q * (samples.length - 1))];
  console.log(`bridge round trip of quick_search_index over ${calls} calls in batches of 25: median ${at(0.5).toFixed(3)} ms, p90 ${at(0.9).toFixed(3)} ms, p99 ${at(0.99).toFixed(3)} ms (goal: median < 1 ms)`);
} finally {
  await app.stop();
}
