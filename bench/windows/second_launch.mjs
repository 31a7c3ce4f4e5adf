// Second launch against a running instance under Xvfb and openbox: from exec of the
// second `marlune --app=<slug>` to its exit (the hand-over, goal under 300 ms), and to
// the moment the first instance's app window is mapped. Each run opens a hidden app
// window, which is closed (hidden again) before the next run.
// For scale, each run also times an empty program linked to the same libraries as the
// binary (built here with the system compiler): loading them is most of a second launch.
// Usage: node bench/windows/second_launch.mjs <marlune binary> [runs]
import { spawn, execFile, execFileSync } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { makeProfile, startDisplay, waitFor } from '../../e2e/harness.mjs';

const [bin, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 20);
const GOAL_MS = 300;
const SLUGS = ['lettra', 'ravelle', 'tallix', 'jotta', 'hollin'];

// The libraries the binary needs, by the names ldd resolves them to.
async function emptyLinkedLikeBinary() {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'marlune-bench-'));
  const libs = [...execFileSync('ldd', [bin], { encoding: 'utf8' }).matchAll(/=> (\/\S+\.so[.\d]*)/g)].map((m) => m[1]);
  await writeFile(path.join(dir, 'empty.cpp'), 'int main() { return 0; }\n');
  const out = path.join(dir, 'empty');
  try {
    execFileSync('c++', [path.join(dir, 'empty.cpp'), '-o', out, '-Wl,--no-as-needed', ...libs]);
  } catch {
    await rm(dir, { recursive: true, force: true });
    return null;
  }
  return { path: out, remove: () => rm(dir, { recursive: true, force: true }) };
}
const baseline = await emptyLinkedLikeBinary();
const timeExit = (file, args, env) =>
  new Promise((resolve) => {
    const t0 = performance.now();
    spawn(file, args, { env, stdio: 'ignore' }).on('exit', (code) => resolve({ code, ms: performance.now() - t0 }));
  });

const display = await startDisplay();
const profile = await makeProfile();
const env = { ...process.env, ...display.env, ...profile.env };
const xprop = (...args) =>
  new Promise((resolve) => execFile('xprop', args, { env }, (err, out) => resolve(err ? '' : out)));

// Every window the window manager starts managing, with its role and the time it appeared.
const roles = new Map();
let listed = new Set();
const mapped = [];
const spy = spawn('xprop', ['-root', '-spy', '_NET_CLIENT_LIST'], { env });
let pending = '';
spy.stdout.on('data', async (chunk) => {
  const at = performance.now();
  pending += chunk;
  const lines = pending.split('\n');
  pending = lines.pop();
  if (!lines.length) return;
  const ids = new Set(lines[lines.length - 1].match(/0x[0-9a-f]+/g) ?? []);
  const added = [...ids].filter((id) => !listed.has(id));
  listed = ids;
  for (const id of added) {
    if (!roles.has(id)) roles.set(id, /"(.*)"/.exec(await xprop('-id', id, 'WM_WINDOW_ROLE'))?.[1]);
    mapped.push({ role: roles.get(id), at });
  }
});

const first = spawn(bin, [], { env, stdio: 'ignore', detached: true });
await waitFor(() => mapped.some((m) => m.role === 'main'), { timeout: 60_000, message: 'main mapped' });
await new Promise((r) => setTimeout(r, 5000)); // the hidden windows' pages load after main's

const exits = [];
const maps = [];
const loads = [];
for (let i = 0; i < runs; i++) {
  const slug = SLUGS[i % SLUGS.length];
  const t0 = performance.now();
  const second = spawn(bin, [`--app=${slug}`], { env, stdio: 'ignore' });
  const code = await new Promise((resolve) => second.on('exit', resolve));
  const exitMs = performance.now() - t0;
  if (code !== 0) throw new Error(`second launch exited with ${code}`);
  const shown = await waitFor(() => mapped.find((m) => m.role === `wyr-${slug}` && m.at >= t0), {
    timeout: 10_000,
    interval: 2,
    message: `wyr-${slug} mapped`,
  });
  exits.push(exitMs);
  maps.push(shown.at - t0);
  // Hide it again through the close policy, so the next run maps a window too.
  const id = [...roles].find(([, role]) => role === `wyr-${slug}`)[0];
  await new Promise((r) => execFile('wmctrl', ['-i', '-c', id], { env }, r));
  await waitFor(() => !listed.has(id), { timeout: 10_000, interval: 5, message: `wyr-${slug} hidden` });
  if (baseline) loads.push((await timeExit(baseline.path, [], env)).ms);
}

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const stat = (xs) => {
  const s = sorted(xs);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return `median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms, min ${s[0].toFixed(1)} ms, max ${s[s.length - 1].toFixed(1)} ms`;
};
console.log(`second launch, ${runs} runs against a running instance`);
console.log(`  exec to exit (hand-over):            ${stat(exits)}`);
console.log(`  exec to the app window mapped:       ${stat(maps)}`);
if (loads.length) console.log(`  for scale, an empty program with the same ${'libraries'}: ${stat(loads)}`);
console.log(`  load average at the end: ${os.loadavg().map((l) => l.toFixed(1)).join(' ')} on ${os.cpus().length} CPUs`);
const median = sorted(exits)[Math.floor(exits.length / 2)];
console.log(`  goal: hand-over under ${GOAL_MS} ms: ${median < GOAL_MS ? 'met' : 'NOT met'} (median)`);

spy.kill();
try {
  process.kill(-first.pid, 'SIGKILL');
} catch {}
await profile.remove();
await display.stop();
await baseline?.remove();
process.exit(median < GOAL_MS ? 0 : 1);
