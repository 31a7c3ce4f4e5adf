// App windows, the close policy and the second launch, with real processes under Xvfb
// and openbox: which windows map, their icons, hand-overs between processes, and how
// the program ends.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { alive, launchApp, makeProfile, startApp, startDisplay, waitFor } from './harness.mjs';

const SOCKET = 'app.pelmora.marlune.sock';
const mappedRoles = (list) => list.filter((w) => w.mapped).map((w) => w.role).sort();
const byRole = (list, role) => list.find((w) => w.role === role);
const pidOf = async (x, id) => Number(/= (\d+)/.exec(await x.prop(id, '_NET_WM_PID'))?.[1]);

// The first icon of _NET_WM_ICON: width, height and one ARGB value per pixel.
async function iconOf(x, id) {
  const text = await x.run('xprop', '-id', id, '-notype', '32c', '_NET_WM_ICON');
  const values = text.slice(text.indexOf('=') + 1).split(',').map((v) => Number(v.trim()));
  const [width, height] = values;
  return { width, height, pixel: (px, py) => values[2 + py * width + px] >>> 0 };
}

// The windows of one process: displays may be shared between instances in a test.
async function windowsOf(x, pid) {
  const own = [];
  for (const w of await x.windows()) if ((await pidOf(x, w.id)) === pid) own.push(w);
  return own;
}
const waitForOwn = (x, pid, predicate, options) =>
  waitFor(async () => {
    const list = await windowsOf(x, pid);
    return predicate(list) ? list : null;
  }, { message: 'the expected windows', ...options });

async function exitWithin(proc, ms) {
  return Promise.race([proc.exited, new Promise((r) => setTimeout(r, ms, 'still running'))]);
}

describe('an --app= start, a second launch and the last close', () => {
  let display, profile, first;
  before(async () => {
    display = await startDisplay();
    profile = await makeProfile();
    first = await launchApp({ args: ['--app=tallix'], display, profile });
  });
  after(async () => {
    await first?.stop();
    await display?.stop();
    await profile?.remove();
  });

  it('shows only the Tallix window, with the Tallix icon', async () => {
    const list = await first.x.waitForWindows(
      (l) => byRole(l, 'wyr-tallix')?.mapped && !l.some((w) => w.mapped && w.role !== 'wyr-tallix'),
      { timeout: 60_000 },
    );
    // main and splash are destroyed, not just hidden.
    await first.x.waitForWindows((l) => !byRole(l, 'main') && !byRole(l, 'splash'));
    assert.deepEqual(mappedRoles(await first.x.windows()), ['wyr-tallix']);

    const icon = await iconOf(first.x, byRole(list, 'wyr-tallix').id);
    assert.deepEqual([icon.width, icon.height], [256, 256]);
    assert.equal(icon.pixel(0, 0), 0, 'outside the rounded tile');
    assert.equal(icon.pixel(128, 20), 0xff0e1116, 'the tile');
  });

  it('a second --app=jotta exits 0, adds no window, and the first shows Jotta', async () => {
    const second = await launchApp({ args: ['--app=jotta'], display, profile });
    assert.deepEqual(await exitWithin(second, 20_000), { code: 0, signal: null });
    assert.equal(second.output(), '');

    const list = await first.x.waitForWindows((l) => byRole(l, 'wyr-jotta')?.mapped);
    assert.deepEqual(mappedRoles(list), ['wyr-jotta', 'wyr-tallix']);
    // Every window is the first instance's own, one per label.
    for (const w of list) assert.equal(await pidOf(first.x, w.id), first.pid);
    assert.equal(new Set(list.map((w) => w.role)).size, list.length);
    const icon = await iconOf(first.x, byRole(list, 'wyr-jotta').id);
    assert.equal(icon.pixel(128, 20), 0xffd2a106, 'the Jotta tile');
  });

  it('a window shown again keeps its place and size', async () => {
    const tallix = byRole(await first.x.windows(), 'wyr-tallix');
    await first.x.run('wmctrl', '-i', '-r', tallix.id, '-e', '0,140,90,900,600');
    const placed = await first.x.waitForWindows((l) => byRole(l, 'wyr-tallix').width === 900);
    const where = byRole(placed, 'wyr-tallix');

    await first.x.run('wmctrl', '-i', '-c', tallix.id);
    await first.x.waitForWindows((l) => !byRole(l, 'wyr-tallix').mapped);
    const again = await launchApp({ args: ['--app=tallix'], display, profile });
    assert.equal((await again.exited).code, 0);
    const shown = byRole(await first.x.waitForWindows((l) => byRole(l, 'wyr-tallix').mapped), 'wyr-tallix');
    assert.deepEqual([shown.x, shown.y, shown.width, shown.height], [where.x, where.y, where.width, where.height]);
  });

  it('closing an app window hides it; closing the last visible one ends with 0', async () => {
    const list = await first.x.windows();
    await first.x.run('wmctrl', '-i', '-c', byRole(list, 'wyr-tallix').id);
    await first.x.waitForWindows((l) => !byRole(l, 'wyr-tallix').mapped);
    assert.equal(await exitWithin(first, 1500), 'still running');
    assert.ok(byRole(await first.x.windows(), 'wyr-tallix'), 'hidden, not destroyed');

    await first.x.run('wmctrl', '-i', '-c', byRole(list, 'wyr-jotta').id);
    assert.deepEqual(await exitWithin(first, 20_000), { code: 0, signal: null });
    assert.equal(existsSync(path.join(profile.runtime, SOCKET)), false, 'an ordinary end removes the socket');
  });
});

describe('the single instance', () => {
  let display;
  const started = [];
  before(async () => {
    display = await startDisplay();
  });
  after(async () => {
    for (const proc of started) await proc.stop();
    await display?.stop();
  });

  it('two cold starts at the same moment leave exactly one running instance', async () => {
    const profile = await makeProfile();
    const [a, b] = await Promise.all([launchApp({ display, profile }), launchApp({ display, profile })]);
    started.push(a, b, { stop: () => profile.remove() });
    const firstEnd = await Promise.race([a.exited.then(() => a), b.exited.then(() => b)]);
    const survivor = firstEnd === a ? b : a;
    assert.deepEqual(await firstEnd.exited, { code: 0, signal: null });
    const list = await survivor.x.waitForWindows((l) => byRole(l, 'main')?.mapped && !byRole(l, 'splash'), {
      timeout: 60_000,
    });
    assert.equal(list.filter((w) => w.role === 'main').length, 1);
    for (const w of list) assert.equal(await pidOf(survivor.x, w.id), survivor.pid);
    assert.equal(await exitWithin(survivor, 500), 'still running');
  });

  it('a second start without a valid --app= brings a minimised main forward', async () => {
    const running = started.find((p) => p.child && p.child.exitCode === null);
    const main = byRole(await running.x.windows(), 'main');
    await running.x.run('xdotool', 'windowminimize', '--sync', main.id);
    await waitFor(async () => (await running.x.netState(main.id)).includes('_NET_WM_STATE_HIDDEN'), {
      message: 'main minimised',
    });
    const second = await launchApp({ args: ['--app=Tallix'], display, profile: running.profile });
    assert.equal((await second.exited).code, 0);
    await waitFor(async () => !(await running.x.netState(main.id)).includes('_NET_WM_STATE_HIDDEN'), {
      message: 'main restored',
    });
    assert.deepEqual(mappedRoles(await running.x.windows()), ['main']);
  });

  it('a killed instance leaves nothing that stops the next start', async () => {
    const profile = await makeProfile();
    started.push({ stop: () => profile.remove() });
    const killed = await launchApp({ display, profile });
    await waitForOwn(killed.x, killed.pid, (l) => l.some((w) => w.mapped), { timeout: 60_000 });
    process.kill(-killed.pid, 'SIGKILL');
    await killed.exited;
    assert.ok(existsSync(path.join(profile.runtime, SOCKET)), 'the killed instance left its socket file');

    const next = await launchApp({ display, profile });
    started.push(next);
    await waitForOwn(next.x, next.pid, (l) => byRole(l, 'main')?.mapped, { timeout: 60_000 });
    assert.equal(await exitWithin(next, 500), 'still running');

    const handed = await launchApp({ args: ['--app=hollin'], display, profile });
    assert.equal((await handed.exited).code, 0);
    await waitForOwn(next.x, next.pid, (l) => byRole(l, 'wyr-hollin')?.mapped);
  });
});

describe('pending saves', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(() => app?.stop());

  // Replaces the page's flush hook with one that writes `file` only after a while, so the
  // host must really wait for it.
  const slowFlush = (file, delay) =>
    app.execute(
      (f, ms) => {
        window.__MARLUNE__.flushSaves = () =>
          new Promise((resolve) => setTimeout(resolve, ms)).then(() =>
            window.__marlune.invoke('write_text_file', { path: f, contents: 'saved' }),
          );
      },
      file,
      delay,
    );

  it('main finishes its save before it goes, and every page before the program ends', async () => {
    const mainFile = path.join(app.profile.documents, 'main.txt');
    const appFile = path.join(app.profile.documents, 'lettra.txt');
    await app.switchTo('main');
    await app.x.waitForWindows((l) => byRole(l, 'main')?.mapped, { timeout: 60_000 });
    await slowFlush(mainFile, 400);

    const second = await launchApp({ args: ['--app=lettra'], display: app.display, profile: app.profile });
    assert.equal((await second.exited).code, 0);
    const list = await app.x.waitForWindows((l) => byRole(l, 'wyr-lettra')?.mapped);
    const pid = await pidOf(app.x, byRole(list, 'wyr-lettra').id);
    await app.switchTo('wyr-lettra');
    await slowFlush(appFile, 400);

    await app.x.run('wmctrl', '-i', '-c', byRole(list, 'main').id);
    await waitFor(() => existsSync(mainFile), { message: "main's save" });
    await app.x.waitForWindows((l) => !byRole(l, 'main'), { message: 'main destroyed' });
    assert.ok(alive(pid), 'an app window is still visible');
    assert.equal(existsSync(appFile), false);

    await app.x.run('wmctrl', '-i', '-c', byRole(list, 'wyr-lettra').id);
    await waitFor(() => !alive(pid), { message: 'the program to end' });
    assert.equal(await readFile(appFile, 'utf8'), 'saved');
  });
});
