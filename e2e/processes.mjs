// The processes an end-to-end test starts: each in a process group of its own, ended
// with all it started; and the waits on their state.
import { spawn, execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { readdir, readFile } from 'node:fs/promises';
import net from 'node:net';

// The engine's helper processes (web and network) of the app whose profile has `home`:
// they carry its HOME.
export async function helpersOf(home, prefix = 'WebKit') {
  const found = [];
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const comm = (await readFile(`/proc/${name}/comm`, 'utf8')).trim();
      if (!comm.startsWith(prefix)) continue;
      if ((await readFile(`/proc/${name}/stat`, 'utf8')).replace(/^.*\) /s, '').startsWith('Z')) continue;
      const environ = (await readFile(`/proc/${name}/environ`, 'utf8')).split('\0');
      if (environ.includes(`HOME=${home}`)) found.push(Number(name));
    } catch {}
  }
  return found;
}

// Running, and not a zombie waiting for its parent.
export function alive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

// A process on its way out (a core file being written, or past its exit) is still in
// the table for a moment: its kernel flags say so (PF_EXITING, PF_DUMPCORE, PF_SIGNALED).
export function ending(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const flags = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[6]);
    return (flags & (0x4 | 0x200 | 0x400)) !== 0 || /^CoreDumping:\s*1/m.test(readFileSync(`/proc/${pid}/status`, 'utf8'));
  } catch {
    return false;
  }
}

export async function waitFor(check, { timeout = 30_000, interval = 100, message = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (err) {
      if (err?.fatal) throw err;
      lastError = err;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${message}${lastError ? `: ${lastError.message ?? lastError}` : ''}`);
    }
    await new Promise((r) => setTimeout(r, interval));
  }
}

export function run(cmd, args, env, { timeout = 20_000 } = {}) {
  return new Promise((resolve, reject) => {
    execFile(cmd, args, { env: { ...process.env, ...env }, timeout, maxBuffer: 64 << 20 }, (err, stdout, stderr) => {
      if (err) reject(Object.assign(err, { stdout, stderr }));
      else resolve(stdout);
    });
  });
}

// Children get a process group of their own, so stop() also ends what they started.
export function startChild(cmd, args, env, extraStdio = [], cwd = undefined) {
  const child = spawn(cmd, args, {
    cwd,
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe', ...extraStdio],
    detached: true,
  });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return { child, pid: child.pid, exited, output: () => output };
}

const groupAlive = (pid) => {
  try {
    process.kill(-pid, 0);
    return true;
  } catch {
    return false;
  }
};

// Ends the whole process group, also when its leader has already exited: the web
// engine's helper processes may outlive the program for a moment.
export async function killGroup(proc, { grace = 3000 } = {}) {
  if (!proc || !groupAlive(proc.pid)) return;
  try {
    process.kill(-proc.pid, 'SIGTERM');
  } catch {}
  const deadline = Date.now() + grace;
  while (groupAlive(proc.pid) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  if (groupAlive(proc.pid)) {
    try {
      process.kill(-proc.pid, 'SIGKILL');
    } catch {}
    // Bounded: an orphan that nobody reaps stays a zombie, and still counts as alive.
    const hard = Date.now() + 2000;
    while (groupAlive(proc.pid) && Date.now() < hard) await new Promise((r) => setTimeout(r, 50));
  }
  await Promise.race([proc.exited, new Promise((r) => setTimeout(r, 2000))]);
}

// Runs every clean-up step, even after one fails, and reports the first failure.
export async function cleanUp(steps) {
  let failure;
  for (const step of steps) {
    try {
      await step();
    } catch (err) {
      failure ??= err;
    }
  }
  if (failure) throw failure;
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}
