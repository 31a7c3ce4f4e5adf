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
import { mkdtempSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startFontService } from './fontService.mjs';
import { CRASH_SIGNALS, endReport } from './ends.mjs';
import { endWatch, ProgramEnded, tellsOfCrash } from './endWatch.mjs';
import { makeProfile, startDisplay, x11 } from './display.mjs';
import { cleanUp, freePort, killGroup, startChild, waitFor } from './processes.mjs';

export { ProgramEnded } from './endWatch.mjs';
export { makeProfile, startDisplay, x11 } from './display.mjs';
export { alive, freePort, helpersOf, waitFor } from './processes.mjs';

export const BIN = path.resolve(process.env.MARLUNE_BIN ?? 'build/marlune');

// What the driver starts: the program, watched for how it ends.
const RUN_APP = path.join(path.dirname(fileURLToPath(import.meta.url)), 'run-app.mjs');
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const CALL_TIMEOUT = 60_000;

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
