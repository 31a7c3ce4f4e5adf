// The ends of one run of the program that no test asked for, read from the log the host
// and run-app.mjs write.
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { CRASH_SIGNALS } from './ends.mjs';
import { alive, ending } from './processes.mjs';

/** The program, or one of its web processes, ended while a test ran and nobody asked for it. */
export class ProgramEnded extends Error {
  constructor(report) {
    super(`the program ended while the test ran: ${report.trim()}`);
    this.fatal = true;
  }
}

// The ends of one run of the program as its log tells them: lines the host writes when a
// web process crashes, and what run-app.mjs writes when the program ends by a signal.
export function endWatch() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'marlune-ends-'));
  const file = path.join(dir, 'ends.log');
  let allowed = false;
  const read = () => {
    try {
      return readFileSync(file, 'utf8');
    } catch {
      return '';
    }
  };
  const pid = () => {
    try {
      return Number(readFileSync(`${file}.pid`, 'utf8'));
    } catch {
      return 0;
    }
  };
  return {
    file,
    env: { MARLUNE_TEST_END_LOG: file },
    allow() {
      allowed = true;
    },
    get allowed() {
      return allowed;
    },
    read,
    check() {
      const text = read();
      if (!allowed && text) throw new ProgramEnded(text);
    },
    // After a failed call: if the program is gone, wait for its report (a backtrace takes a while).
    async settle() {
      const app = pid();
      if (allowed || !app || (alive(app) && !ending(app))) return;
      const deadline = Date.now() + 150_000;
      while (!read() && !existsSync(`${file}.done`) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    },
    pid,
    remove: () => rm(dir, { recursive: true, force: true }),
  };
}

/** Whether the new part of an end log tells of a crash (not of the ends a stop brings). */
export const tellsOfCrash = (text) => [...CRASH_SIGNALS].some((s) => text.includes(`ended by ${s}`)) || /web process .* crashed|web process .* memory/.test(text);
