/**
 * End-to-end harness: drives the real `marlune` executable (a MARLUNE_TESTING build)
 * under Xvfb with a window manager, through WebKitWebDriver or as a plain process.
 *
 * Everything runs on a display and ports of its own, with an isolated profile, so
 * test files may run in parallel. Always stop what you start (`after(() => x.stop())`).
 *
 *   startDisplay({ compositor = true }) -> Display
 *     Xvfb on a free display, openbox, and xcompmgr (for the transparent splash).
 *     Display: { display, env, stop() }
 *
 *   makeProfile() -> Profile
 *     A temporary HOME with XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
 *     XDG_RUNTIME_DIR and a user-dirs.dirs naming $HOME/Documents (created).
 *     Profile: { root, home, documents, config, data, runtime, env, remove() }
 *
 *   startApp({ args = [], env = {}, display, profile }) -> Session
 *     Display and profile (made when not given), WebKitWebDriver on a free port and a
 *     session whose browser is `marlune --automation ...args`.
 *     Session: {
 *       display, profile, env,
 *       labels()                    labels of the windows that have a page, e.g. ["main", "wyr-tallix"]
 *       switchTo(label)             makes the window with that label current (waits for it)
 *       execute(fn | source, ...args)       runs a script in the current page, answers its value
 *       executeAsync(fn | source, ...args)  the same for a script that calls its last argument
 *       invoke(cmd, args)           the page's window.__marlune.invoke; { value } or { error }
 *       find(css) / findAll(css)    element ids; click(id), sendKeys(id, text), text(id)
 *       screenshot()                PNG of the current page as a Buffer
 *       x: X11 helpers bound to the display (see below)
 *       pid()                       the program's process id
 *       allowEnds()                 the test ends the program or a web process on purpose
 *       stop()                      ends the session and everything started for it
 *     }
 *
 *   launchApp({ args = [], env = {}, display, profile }) -> AppProcess
 *     The executable started directly (no automation), for exit codes and launches.
 *     AppProcess: { child, pid, exited (Promise<{code, signal}>), output(), allowEnds(), stop() }
 *
 *   x11(display) -> X: run(cmd, ...args), windows() [{id, role, title, mapped,
 *     width, height, x, y}] for the program's top-level windows (role is the window's
 *     label; message boxes have the role "dialog"), mapped(), waitForWindows(pred),
 *     prop(id, name), netState(id) (_NET_WM_STATE), key(id, ...keys),
 *     drag(fromX, fromY, toX, toY) with real pointer events (xdotool)
 *
 *   Test builds only: MARLUNE_TEST_TASK_DELAY_MS in `env` holds every task command
 *   that long before it runs, so a test can keep one in flight.
 *   Every page loads web fonts as it starts: startApp and launchApp start a loopback
 *   font service stand-in (fontService.mjs; Session.fonts / AppProcess.fonts, its
 *   request log) and hand it to the program as MARLUNE_TEST_WEB_FONT_SERVICE_URL,
 *   unless `env` names one.
 *
 *   An end that no test asked for fails the test: the program ending by a signal (with
 *   the crashed thread's backtrace where the system keeps a core file) or one of its web
 *   processes crashing. The next call of the session throws a ProgramEnded error saying
 *   so, and stop() throws it if nothing called since. A test that ends the program or a
 *   web process on purpose says so first: `app.allowEnds()`.
 *
 *   waitFor(check, { timeout = 30000, interval = 100, message }) -> the first truthy value
 *   alive(pid) -> whether the process runs (a zombie does not)
 *   Timeouts are generous: tests run in parallel and under load.
 */
import { spawn, execFile } from 'node:child_process';
import { startFontService } from './fontService.mjs';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { mkdtemp, mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { CRASH_SIGNALS, endReport } from './ends.mjs';

export const BIN = path.resolve(process.env.MARLUNE_BIN ?? 'build/marlune');
// What the driver starts: the program, watched for how it ends.
const RUN_APP = path.join(path.dirname(fileURLToPath(import.meta.url)), 'run-app.mjs');
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const CALL_TIMEOUT = 60_000;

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
function ending(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const flags = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[6]);
    return (flags & (0x4 | 0x200 | 0x400)) !== 0 || /^CoreDumping:\s*1/m.test(readFileSync(`/proc/${pid}/status`, 'utf8'));
  } catch {
    return false;
  }
}

/** The program, or one of its web processes, ended while a test ran and nobody asked for it. */
export class ProgramEnded extends Error {
  constructor(report) {
    super(`the program ended while the test ran: ${report.trim()}`);
    this.fatal = true;
  }
}

// The ends of one run of the program as its log tells them: lines the host writes when a
// web process crashes, and what run-app.mjs writes when the program ends by a signal.
function endWatch() {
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
const tellsOfCrash = (text) => [...CRASH_SIGNALS].some((s) => text.includes(`ended by ${s}`)) || /web process .* crashed|web process .* memory/.test(text);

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

function run(cmd, args, env, { timeout = 20_000 } = {}) {
  return new Promise((resolve, reject) => {
    execFile(cmd, args, { env: { ...process.env, ...env }, timeout, maxBuffer: 64 << 20 }, (err, stdout, stderr) => {
      if (err) reject(Object.assign(err, { stdout, stderr }));
      else resolve(stdout);
    });
  });
}

// Children get a process group of their own, so stop() also ends what they started.
function startChild(cmd, args, env, extraStdio = [], cwd = undefined) {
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
async function killGroup(proc, { grace = 3000 } = {}) {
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
async function cleanUp(steps) {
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

export async function startDisplay({ compositor = true } = {}) {
  const xvfb = startChild('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', '-noreset'], {}, ['pipe']);
  const number = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('Xvfb did not report its display')), 30_000);
    xvfb.child.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve(text.trim());
      }
    });
    xvfb.exited.then(() => reject(new Error(`Xvfb ended: ${xvfb.output()}`)));
  });
  const display = `:${number}`;
  const env = { DISPLAY: display };
  const started = [xvfb];
  const stop = () => cleanUp([...started].reverse().map((proc) => () => killGroup(proc)));
  try {
    started.push(startChild('openbox', ['--sm-disable'], env));
    await waitFor(async () => (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], env)).includes('window id'), {
      message: 'the window manager',
    });
    if (compositor) started.push(startChild('xcompmgr', [], env));
  } catch (err) {
    await stop();
    throw err;
  }
  return { display, env, stop, x: x11(env) };
}

export async function makeProfile() {
  const root = await mkdtemp(path.join(os.tmpdir(), 'marlune-e2e-'));
  const home = path.join(root, 'home');
  const config = path.join(home, '.config');
  const data = path.join(home, '.local', 'share');
  const cache = path.join(home, '.cache');
  const runtime = path.join(root, 'runtime');
  const documents = path.join(home, 'Documents');
  for (const dir of [config, data, cache, documents]) await mkdir(dir, { recursive: true });
  await mkdir(runtime, { mode: 0o700 });
  await writeFile(
    path.join(config, 'user-dirs.dirs'),
    'XDG_DOCUMENTS_DIR="$HOME/Documents"\nXDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_DOWNLOAD_DIR="$HOME/Downloads"\n' +
      'XDG_PICTURES_DIR="$HOME/Pictures"\nXDG_VIDEOS_DIR="$HOME/Videos"\n',
  );
  const env = {
    HOME: home,
    XDG_CONFIG_HOME: config,
    XDG_DATA_HOME: data,
    XDG_CACHE_HOME: cache,
    XDG_RUNTIME_DIR: runtime,
    WEBKIT_A11Y_BUS_ADDRESS: '',
    NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none',
  };
  // Web processes may still be writing caches while they go down: retry, and never
  // let a failed removal skip the rest of a teardown.
  const remove = () => rm(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }).catch(() => {});
  return { root, home, documents, config, data, runtime, env, remove };
}

export function x11(env) {
  const x = {
    run: (cmd, ...args) => run(cmd, args, env),
    async prop(id, name) {
      return (await run('xprop', ['-id', String(id), name], env)).trim();
    },
    /** The program's top-level windows (the ones with a WM_WINDOW_ROLE, i.e. a label). */
    async windows() {
      const tree = await run('xwininfo', ['-root', '-tree'], env);
      const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+) .*\("marlune" "Marlune"\)/gm)].map((m) => m[1]);
      const out = [];
      for (const id of ids) {
        let role;
        try {
          const text = await x.prop(id, 'WM_WINDOW_ROLE');
          role = /"(.*)"/.exec(text)?.[1];
        } catch {
          continue; // gone meanwhile
        }
        if (!role) continue;
        try {
          const info = await run('xwininfo', ['-id', id], env);
          const num = (re) => Number(re.exec(info)?.[1]);
          const title = /"(.*)"/.exec((await x.prop(id, 'WM_NAME')) ?? '')?.[1];
          out.push({
            id,
            role,
            title,
            mapped: /Map State: IsViewable/.test(info),
            x: num(/Absolute upper-left X:\s+(-?\d+)/),
            y: num(/Absolute upper-left Y:\s+(-?\d+)/),
            width: num(/Width:\s+(\d+)/),
            height: num(/Height:\s+(\d+)/),
          });
        } catch {}
      }
      return out;
    },
    async mapped() {
      return (await x.windows()).filter((w) => w.mapped);
    },
    waitForWindows(predicate, options) {
      return waitFor(async () => {
        const list = await x.windows();
        return predicate(list) ? list : null;
      }, { message: 'the expected windows', ...options });
    },
    /** _NET_WM_STATE atoms of the window manager's frame-level view of the client. */
    async netState(id) {
      return await x.prop(id, '_NET_WM_STATE');
    },
    key(id, ...keys) {
      return run('xdotool', ['key', '--window', String(id), ...keys], env);
    },
    async drag(fromX, fromY, toX, toY) {
      await run('xdotool', ['mousemove', '--sync', String(fromX), String(fromY)], env);
      await run('xdotool', ['mousedown', '1'], env);
      for (let i = 1; i <= 10; i++) {
        const px = Math.round(fromX + ((toX - fromX) * i) / 10);
        const py = Math.round(fromY + ((toY - fromY) * i) / 10);
        await run('xdotool', ['mousemove', '--sync', String(px), String(py)], env);
        await new Promise((r) => setTimeout(r, 30));
      }
      await run('xdotool', ['mouseup', '1'], env);
    },
  };
  return x;
}

class WebDriver {
  constructor(base) {
    this.base = base;
  }

  async call(method, route, body, timeout = CALL_TIMEOUT) {
    const response = await fetch(this.base + route, {
      method,
      headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeout),
    });
    const json = await response.json();
    if (!response.ok) {
      throw new Error(`WebDriver ${method} ${route}: ${json.value.error}: ${json.value.message}`);
    }
    return json.value;
  }
}

const asSource = (script) => (typeof script === 'function' ? `return (${script}).apply(null, arguments);` : script);
// An async script must not hand a promise back: the driver would answer with that instead.
const asAsyncSource = (script) => (typeof script === 'function' ? `(${script}).apply(null, arguments);` : script);

export async function launchApp({ args = [], env = {}, display, profile } = {}) {
  const ownDisplay = display ? null : await startDisplay();
  const ownProfile = profile ? null : await makeProfile();
  display ??= ownDisplay;
  profile ??= ownProfile;
  const fonts = env.MARLUNE_TEST_WEB_FONT_SERVICE_URL ? null : await startFontService();
  const fontEnv = fonts ? { MARLUNE_TEST_WEB_FONT_SERVICE_URL: fonts.url } : {};
  const ends = endWatch();
  const cores = mkdtempSync(path.join(os.tmpdir(), 'marlune-core-'));
  // `exec` keeps the program's pid; core files land in a folder of this run's own.
  const proc = startChild('bash', ['-c', 'ulimit -c unlimited 2>/dev/null; exec "$0" "$@"', BIN, ...args], {
    ...display.env, ...profile.env, ...fontEnv, ...ends.env, ...env,
  }, [], cores);
  let report = '';
  const ended = proc.exited.then(async ({ signal }) => {
    if (signal && CRASH_SIGNALS.has(signal)) report = await endReport(BIN, cores, proc.pid, signal);
  });
  return {
    ...proc,
    display,
    profile,
    fonts,
    x: x11(display.env),
    allowEnds: () => ends.allow(),
    stop: () =>
      cleanUp([
        () => killGroup(proc),
        async () => {
          await Promise.race([ended, new Promise((r) => setTimeout(r, 150_000).unref())]);
          const text = `${ends.read()}${report}`;
          if (!ends.allowed && text) throw new ProgramEnded(text);
        },
        () => rm(cores, { recursive: true, force: true }),
        () => ends.remove(),
        async () => fonts && (await fonts.stop()),
        async () => ownProfile && (await ownProfile.remove()),
        async () => ownDisplay && (await ownDisplay.stop()),
      ]),
  };
}

export async function startApp({ args = [], env = {}, display, profile } = {}) {
  const cleanups = [];
  let endsAtStop = '';
  let ends = null;
  const stop = async () => {
    endsAtStop = ends?.read() ?? '';
    const steps = cleanups.splice(0).reverse();
    // Ending the session may fail once the program is gone; the rest must still run.
    await cleanUp(steps.map((step, i) => (i === 0 ? () => step().catch(() => undefined) : step)));
  };
  try {
    if (!display) {
      display = await startDisplay();
      cleanups.push(() => display.stop());
    }
    if (!profile) {
      profile = await makeProfile();
      cleanups.push(() => profile.remove());
    }
    let fonts = null;
    if (!env.MARLUNE_TEST_WEB_FONT_SERVICE_URL) {
      fonts = await startFontService();
      cleanups.push(() => fonts.stop());
    }
    const fontEnv = fonts ? { MARLUNE_TEST_WEB_FONT_SERVICE_URL: fonts.url } : {};
    ends = endWatch();
    const watch = ends;
    cleanups.push(() => watch.remove());
    // Ends told before the stop fail it; of those the stop brings, only crashes do.
    cleanups.push(async () => {
      const text = watch.read();
      if (!watch.allowed && text && (endsAtStop !== '' || tellsOfCrash(text))) throw new ProgramEnded(text);
    });
    const appEnv = { ...display.env, ...profile.env, ...fontEnv, ...ends.env, MARLUNE_E2E_BIN: BIN, ...env };
    const port = await freePort();
    const driverProc = startChild('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], appEnv);
    cleanups.push(() => killGroup(driverProc));
    const driver = new WebDriver(`http://127.0.0.1:${port}`);
    await waitFor(async () => (await driver.call('GET', '/status', undefined, 2000))?.ready, {
      message: 'WebKitWebDriver',
    });
    const created = await driver.call('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          browserName: 'marlune',
          'webkitgtk:browserOptions': { binary: RUN_APP, args: ['--automation', ...args] },
        },
      },
    }, 90_000);
    const sid = `/session/${created.sessionId}`;
    cleanups.push(() => driver.call('DELETE', sid, undefined, 10_000));
    await driver.call('POST', `${sid}/timeouts`, { script: 60_000 });

    const handles = new Map();
    // Every call first asks whether the program is still there, so a test that outlives it fails with why.
    const call = async (...request) => {
      watch.check();
      try {
        return await driver.call(...request);
      } catch (err) {
        await watch.settle();
        watch.check();
        throw err;
      }
    };
    const session = {
      display,
      profile,
      env: appEnv,
      fonts,
      driver,
      sid,
      x: x11(display.env),
      stop,
      allowEnds: () => watch.allow(),
      /** The program's pid, once the driver has started it. */
      pid: () => watch.pid() || null,
      async labels() {
        const found = [];
        for (const handle of await call('GET', `${sid}/window/handles`)) {
          try {
            await call('POST', `${sid}/window`, { handle }, 10_000);
            const label = await call('POST', `${sid}/execute/sync`, {
              script: 'return window.__marlune ? window.__marlune.label : null',
              args: [],
            }, 10_000);
            if (label) {
              handles.set(label, handle);
              found.push(label);
            }
          } catch {}
        }
        return found;
      },
      async switchTo(label, { timeout = 30_000 } = {}) {
        await waitFor(async () => {
          if (!handles.has(label)) await session.labels();
          const handle = handles.get(label);
          if (!handle) return false;
          await call('POST', `${sid}/window`, { handle }, 10_000);
          return (await session.execute('return window.__marlune && window.__marlune.label')) === label;
        }, { timeout, message: `the window ${label}` });
      },
      execute: (script, ...args) => call('POST', `${sid}/execute/sync`, { script: asSource(script), args }),
      executeAsync: (script, ...args) =>
        call('POST', `${sid}/execute/async`, { script: asAsyncSource(script), args }, 90_000),
      invoke: (cmd, args = {}) =>
        session.executeAsync(
          (c, a, done) => window.__marlune.invoke(c, a).then((value) => done({ value }), (error) => done({ error })),
          cmd,
          args,
        ),
      async find(css) {
        return (await call('POST', `${sid}/element`, { using: 'css selector', value: css }))[ELEMENT];
      },
      async findAll(css) {
        return (await call('POST', `${sid}/elements`, { using: 'css selector', value: css })).map((e) => e[ELEMENT]);
      },
      click: (id) => call('POST', `${sid}/element/${id}/click`, {}),
      sendKeys: (id, text) => call('POST', `${sid}/element/${id}/value`, { text }),
      text: (id) => call('GET', `${sid}/element/${id}/text`),
      async screenshot() {
        return Buffer.from(await call('GET', `${sid}/screenshot`), 'base64');
      },
    };
    return session;
  } catch (err) {
    await stop();
    throw err;
  }
}
