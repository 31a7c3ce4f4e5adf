#!/usr/bin/env node
// What WebKitWebDriver starts in place of the program: runs it with core files on, in a
// folder of its own, and writes down an end by a signal (with the crashed thread's
// backtrace where the system kept a core file) for the harness to fail the test with.
import { spawn } from 'node:child_process';
import { appendFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { endReport } from './ends.mjs';

const bin = process.env.MARLUNE_E2E_BIN;
const log = process.env.MARLUNE_TEST_END_LOG;
const cores = mkdtempSync(path.join(os.tmpdir(), 'marlune-core-'));
// `exec` keeps the program's pid and its default signal dispositions.
const child = spawn('bash', ['-c', 'ulimit -c unlimited 2>/dev/null; exec "$0" "$@"', bin, ...process.argv.slice(2)], {
  stdio: 'inherit',
  cwd: cores,
});
if (log) writeFileSync(`${log}.pid`, String(child.pid));
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.on(signal, () => child.kill(signal));
child.on('exit', async (code, signal) => {
  if (signal && log) appendFileSync(log, await endReport(bin, cores, child.pid, signal));
  if (log) writeFileSync(`${log}.done`, '');
  rmSync(cores, { recursive: true, force: true });
  process.exit(code ?? 128 + (os.constants.signals[signal] ?? 0));
});
