// A large answer through the bridge: read_text_file of a big file, page to host and
// back, in the real program (a MARLUNE_TESTING build, driven by WebKitWebDriver).
// Prints the time the page waits and the host process's peak resident memory.
// Usage: node bench/spine/bridge_large.mjs <marlune test binary> [megabytes] [runs]
import { readFile, readdir, readlink, realpath, writeFile } from 'node:fs/promises';

const [bin, mbArg, runsArg] = process.argv.slice(2);
process.env.MARLUNE_BIN = bin;
const megabytes = Number(mbArg ?? 100);
const runs = Number(runsArg ?? 3);
const { startApp: start, makeProfile } = await import('../../e2e/harness.mjs?' + Date.now());

async function hostPid(profile) {
  const exe = await realpath(bin);
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if ((await readlink(`/proc/${name}/exe`)) !== exe) continue;
      if ((await readFile(`/proc/${name}/environ`, 'utf8')).includes(`XDG_CONFIG_HOME=${profile.config}\0`)) return name;
    } catch {
      // gone, or not ours to read
    }
  }
  return null;
}

const profile = await makeProfile();
const file = `${profile.home}/big.txt`;
await writeFile(file, 'x'.repeat(megabytes << 20));
const app = await start({ profile });
try {
  await app.switchTo('main', { timeout: 60_000 });
  const pid = await hostPid(profile);
  const times = [];
  const stalls = [];
  for (let i = 0; i < runs; i++) {
    // While the large answer is on its way, small commands keep going: the longest
    // of their round trips is how long the host's main thread was held.
    const [time, stall] = await app.executeAsync(async (path, done) => {
      const t = performance.now();
      let finished = false;
      let longest = 0;
      const big = window.__marlune.invoke('read_text_file', { path }).then((text) => {
        finished = true;
        return text.length > 0 ? performance.now() - t : -1;
      });
      while (!finished) {
        const s = performance.now();
        await window.__marlune.invoke('quick_search_index', {});
        longest = Math.max(longest, performance.now() - s);
      }
      done([await big, longest]);
    }, file);
    times.push(time);
    stalls.push(stall);
  }
  const status = pid ? await readFile(`/proc/${pid}/status`, 'utf8') : '';
  const peak = Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0) / 1024;
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)].toFixed(0);
  console.log(
    `read_text_file of ${megabytes} MB through the bridge (${bin}): median ${median(times)} ms over ${runs} runs; ` +
      `longest small round trip meanwhile, median ${median(stalls)} ms; host peak RSS ${peak.toFixed(0)} MB`,
  );
} finally {
  await app.stop();
  await profile.remove();
}
