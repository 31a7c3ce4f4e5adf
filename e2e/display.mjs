// The display a test runs on (Xvfb, a window manager, a compositor), the profile the
// program runs with, and the X11 helpers that look at and drive its windows from outside.
import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { cleanUp, killGroup, run, startChild, waitFor } from './processes.mjs';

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
