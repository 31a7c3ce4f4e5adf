// Idle wake-ups of the whole process tree (the program and its web, network and other
// helper processes, every thread), once the launcher has settled, beside the least
// GTK + WebKitGTK host of our own showing the same six pages: the launcher shown and the
// five app windows' pages loaded in hidden windows, as the program keeps them. Counted from
// /proc/<pid>/task/<tid>/status (voluntary + involuntary context switches).
// Usage: node bench/spine/idle.mjs <build folder> [rounds] [seconds]
import { spawn } from 'node:child_process';
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startDisplay } from '../../e2e/harness.mjs';
import { saveSettings } from '../../e2e/pages.mjs';

const [build, roundsArg, secondsArg] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 3);
const seconds = Number(secondsArg ?? 10);
// Past the start, the hidden pages' load and the first saves, on a loaded machine too, and
// past the web process's garbage collection after them, which sweeps in slices for up to
// ~25 s after start-up (seen as its main and collector threads waking 10-60 times a second).
const SETTLE_MS = Number(process.env.MARLUNE_BENCH_IDLE_SETTLE_MS ?? 40000);
// The program's windows besides the launcher, each page loaded and kept hidden.
const HIDDEN = ['wyr-lettra', 'wyr-ravelle', 'wyr-tallix', 'wyr-jotta', 'wyr-hollin'];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const display = await startDisplay();

async function tree(root) {
  const parents = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  const out = [root];
  for (let i = 0; i < out.length; i++) for (const [pid, ppid] of parents) if (ppid === out[i]) out.push(pid);
  return out;
}

// Switches per thread now, by "pid/tid".
async function switches(root) {
  const out = new Map();
  for (const pid of await tree(root)) {
    let tasks = [];
    try {
      tasks = await readdir(`/proc/${pid}/task`);
    } catch {}
    for (const tid of tasks) {
      try {
        const status = await readFile(`/proc/${pid}/task/${tid}/status`, 'utf8');
        let n = 0;
        for (const m of status.matchAll(/^(?:non)?voluntary_ctxt_switches:\s+(\d+)/gm)) n += Number(m[1]);
        out.set(`${pid}/${tid}`, n);
      } catch {}
    }
  }
  return out;
}

// Threads come and go (worker pools), so the tree is sampled often: a thread seen
// first during the interval counts from zero, one that ends counts up to its last sample.
async function wakeups(root, ms) {
  const first = await switches(root);
  const last = new Map(first);
  const end = Date.now() + ms;
  while (Date.now() < end) {
    await sleep(100);
    for (const [task, n] of await switches(root)) {
      if (!first.has(task)) first.set(task, 0);
      last.set(task, n);
    }
  }
  let total = 0;
  for (const [task, n] of last) total += n - first.get(task);
  return total;
}

async function idleRate(command, env) {
  const child = spawn(command[0], command.slice(1), {
    env: { ...process.env, ...display.env, ...env },
    stdio: 'ignore',
    detached: true,
  });
  try {
    await sleep(SETTLE_MS);
    return (await wakeups(child.pid, seconds * 1000)) / seconds;
  } finally {
    process.kill(-child.pid, 'SIGTERM');
    await new Promise((r) => child.exitCode !== null || child.signalCode !== null ? r() : child.on('exit', r));
  }
}

const ours = [];
const reference = [];
try {
  for (let i = 0; i < rounds; i++) {
    const profile = await makeProfile();
    await saveSettings(profile, { onboarded: true, theme: 'light' });
    ours.push(await idleRate([path.join(build, 'marlune')], profile.env));
    await profile.remove();
    const refProfile = await makeProfile();
    reference.push(await idleRate([path.join(build, 'bench/reference_host'), path.join(build, 'dist'), 'main', ...HIDDEN], refProfile.env));
    await refProfile.remove();
    console.log(`round ${i + 1}: ${ours.at(-1).toFixed(1)} /s, reference ${reference.at(-1).toFixed(1)} /s`);
  }
  console.log(
    `idle wake-ups of the whole tree over ${seconds} s: median ${median(ours).toFixed(1)} /s, ` +
      `reference ${median(reference).toFixed(1)} /s, ratio ${(median(ours) / median(reference)).toFixed(2)} (goal <= 1.1)`,
  );
} finally {
  await display.stop();
}
