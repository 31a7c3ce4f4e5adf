// The harness itself: a program or web process that ends while a test runs fails it,
// with the signal and, where the system keeps core files, the crashed thread's backtrace.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdir, readFile } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { alive, launchApp, ProgramEnded, startApp, startDisplay, waitFor } from './harness.mjs';

// A core file lands where the harness looks only when the kernel writes plain files and
// the hard limit lets them be written.
const keepsCores = (() => {
  try {
    const pattern = readFileSync('/proc/sys/kernel/core_pattern', 'utf8').trim();
    const hard = execFileSync('bash', ['-c', 'ulimit -Hc'], { encoding: 'utf8' }).trim();
    return !pattern.startsWith('|') && !pattern.includes('/') && hard !== '0';
  } catch {
    return false;
  }
})();

// The app's web processes (one may be a spare that shows no page yet).
async function webProcessesOf(home) {
  const found = [];
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (!(await readFile(`/proc/${name}/comm`, 'utf8')).startsWith('WebKitWebProces')) continue;
      if ((await readFile(`/proc/${name}/environ`, 'utf8')).split('\0').includes(`HOME=${home}`)) found.push(Number(name));
    } catch {}
  }
  return found;
}

const endedBy = (pattern) => (err) => err instanceof ProgramEnded && pattern.test(err.message);

describe('an end nobody asked for fails the test', () => {
  let display;
  // Whatever a failed check left running still goes (a second stop does nothing).
  const started = [];
  const track = (app) => (started.push(app), app);
  before(async () => {
    display = await startDisplay({ compositor: false });
  });
  after(async () => {
    for (const app of started) await app.stop().catch(() => undefined);
    await display?.stop();
  });

  // The engine's crashes end the program by SIGTRAP (its own SIGSEGV handler ignores a kill).
  it('the program ending by SIGTRAP: the next call and the stop throw it, with a backtrace where one is kept', async () => {
    const app = track(await startApp({ display }));
    await app.switchTo('main', { timeout: 60_000 });
    const pid = app.pid();
    assert.ok(pid && alive(pid), 'the program runs');
    process.kill(pid, 'SIGTRAP');
    const err = await app.execute('return 1').then(() => null, (e) => e);
    assert.ok(endedBy(/ended by SIGTRAP/)(err), `the call failed with the end: ${err?.message}`);
    if (keepsCores) assert.match(err.message, /backtrace of its core file:\n(.*\n)?#0 +\S/);
    // A wait on the page stops at once instead of running out.
    await assert.rejects(waitFor(() => app.execute('return false'), { timeout: 60_000 }), endedBy(/SIGTRAP/));
    await assert.rejects(app.stop(), endedBy(/SIGTRAP/));
  });

  it('a web process crashing: the page comes back, and the test still fails', async () => {
    const app = track(await startApp({ display }));
    await app.switchTo('main', { timeout: 60_000 });
    const web = await waitFor(async () => (await webProcessesOf(app.profile.home)).length && webProcessesOf(app.profile.home), {
      message: 'the web processes',
    });
    // One may end on its own between the listing and the kill (a spare, or one the engine swapped out).
    for (const pid of web) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch (err) {
        if (err.code !== 'ESRCH') throw err;
      }
    }
    await assert.rejects(
      waitFor(() => app.execute('return false'), { timeout: 60_000 }),
      endedBy(/the web process of the window \S+ crashed/),
    );
    await assert.rejects(app.stop(), endedBy(/web process/));
  });

  it('a plain launch ending by SIGABRT fails its stop', async () => {
    const app = track(await launchApp({ display }));
    await app.x.waitForWindows((l) => l.some((w) => w.role === 'main' && w.mapped), { timeout: 60_000 });
    process.kill(app.pid, 'SIGABRT');
    assert.equal((await app.exited).signal, 'SIGABRT');
    await assert.rejects(app.stop(), endedBy(/ended by SIGABRT/));
  });

  it('an end the test asked for passes', async () => {
    const app = track(await startApp({ display }));
    await app.switchTo('main', { timeout: 60_000 });
    app.allowEnds();
    process.kill(app.pid(), 'SIGKILL');
    await waitFor(() => !alive(app.pid()), { message: 'the program gone' });
    await app.stop();
  });
});
