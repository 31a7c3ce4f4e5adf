// A large answer through the bridge: read_text_file of a big file, page to host and
// back, in the real program (a MARLUNE_TESTING build, driven by WebKitWebDriver).
// Prints the time the page waits and the host process's peak resident memory. A size
// past the host's bound prints as the refusal, then the largest size the host allows.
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

// One timed read of `file`: the time the page waits for the answer (or the refusal) and the
// longest small round trip meanwhile. A refusal is a result, not a failure.
async function timedRead(app, file) {
  return app.executeAsync(async (path, done) => {
    const t = performance.now();
    let finished = false;
    let longest = 0;
    const big = window.__marlune.invoke('read_text_file', { path }).then(
      (text) => ({ ms: performance.now() - t, chars: text.length }),
      (error) => ({ ms: performance.now() - t, refused: String(error?.message ?? error) }),
    );
    big.finally(() => (finished = true));
    while (!finished) {
      const s = performance.now();
      await window.__marlune.invoke('quick_search_index', {});
      longest = Math.max(longest, performance.now() - s);
    }
    done({ ...(await big), longest });
  }, file);
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)].toFixed(0);

// Times `runs` reads of a file of `bytes`; answers the refusal's text when the host refuses it.
async function measure(app, pid, file, bytes, label) {
  await writeFile(file, 'x'.repeat(bytes));
  const results = [];
  for (let i = 0; i < runs; i++) {
    const result = await timedRead(app, file);
    results.push(result);
    if (result.refused) break;
  }
  const refused = results.find((r) => r.refused);
  if (refused) {
    console.log(`read_text_file of ${label} through the bridge (${bin}): refused by the host after ${refused.ms.toFixed(0)} ms: ${refused.refused}`);
    return refused.refused;
  }
  if (results.some((r) => r.chars !== bytes)) throw new Error(`read_text_file of ${label} answered ${results.map((r) => r.chars).join(', ')} characters`);
  const status = pid ? await readFile(`/proc/${pid}/status`, 'utf8') : '';
  const peak = Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0) / 1024;
  console.log(
    `read_text_file of ${label} through the bridge (${bin}): median ${median(results.map((r) => r.ms))} ms over ${runs} runs; ` +
      `longest small round trip meanwhile, median ${median(results.map((r) => r.longest))} ms; host peak RSS ${peak.toFixed(0)} MB`,
  );
  return null;
}

const profile = await makeProfile();
const file = `${profile.home}/big.txt`;
const app = await start({ profile });
try {
  await app.switchTo('main', { timeout: 60_000 });
  const pid = await hostPid(profile);
  const refusal = await measure(app, pid, file, megabytes << 20, `${megabytes} MB`);
  // Past the host's bound the figure is the refusal's; the largest file it allows keeps the
  // large-answer figure, at the size its refusal names.
  const bound = refusal && /more than (\d+) MiB/.exec(refusal);
  if (bound && Number(bound[1]) < megabytes) {
    const most = Number(bound[1]);
    const again = await measure(app, pid, file, most << 20, `${most} MB, the largest the host allows (asked for ${megabytes} MB)`);
    if (again) throw new Error(`the host refused its own bound: ${again}`);
  }
} finally {
  await app.stop();
  await profile.remove();
}
