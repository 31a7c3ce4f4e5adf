// How the program ended, told so a test can fail with it: the signal and, when the
// system wrote a core file into `cores`, the backtrace of the thread that crashed.
import { execFile } from 'node:child_process';
import { readdirSync } from 'node:fs';
import path from 'node:path';

/** Signals no test sends: an end by one of them is a crash. */
export const CRASH_SIGNALS = new Set(['SIGSEGV', 'SIGABRT', 'SIGTRAP', 'SIGBUS', 'SIGILL', 'SIGFPE', 'SIGSYS']);

export async function endReport(bin, cores, pid, signal) {
  let core = null;
  try {
    core = readdirSync(cores).find((name) => name === 'core' || name === `core.${pid}`) ?? null;
  } catch {}
  let text = `the program (pid ${pid}) ended by ${signal}`;
  if (!core) return `${text}; no core file was kept\n`;
  const bt = await new Promise((resolve) =>
    execFile('gdb', ['-batch', '-nx', '-ex', 'bt 40', bin, path.join(cores, core)], { timeout: 120_000, maxBuffer: 16 << 20 }, (err, stdout, stderr) =>
      resolve(err && !stdout ? `(gdb failed: ${err.message})` : `${stdout}${stderr ? `\n${stderr}` : ''}`),
    ),
  );
  // gdb prints the frame it stops in once more before the backtrace.
  const lines = bt.split('\n').filter((l, i, all) => /^#\d|^Program terminated|^\(gdb/.test(l) && all.indexOf(l) === i);
  text += `; backtrace of its core file:\n${lines.join('\n')}`;
  return `${text}\n`;
}

/** Every thread's stack of a program that is still running (one that should have ended), for the failure. */
export async function stacksOf(pid) {
  const out = await new Promise((resolve) =>
    execFile('gdb', ['-batch', '-nx', '-p', String(pid), '-ex', 'thread apply all bt 25'], { timeout: 120_000, maxBuffer: 16 << 20 }, (err, stdout) =>
      resolve(err && !stdout ? `(gdb failed: ${err.message})` : stdout),
    ),
  );
  const lines = out.split('\n').filter((l) => /^Thread |^#\d/.test(l));
  return `the stacks of pid ${pid}, still running:\n${lines.join('\n')}`;
}
