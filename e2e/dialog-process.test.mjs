// The system file dialog runs in a helper process of its own (`marlune --file-dialog`):
// while it lists a folder of 50,000 files the program's windows go on answering, and a
// helper that dies, a parent that goes or a program that dies ends the dialog cleanly.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { BIN, alive, launchApp, startApp, waitFor } from './harness.mjs';

const CHOOSER = 'GtkFileChooserDialog';
const byRole = (list, role) => list.find((w) => w.mapped && w.role === role);

describe('a file dialog over a folder of 50,000 files', () => {
  let app;
  let many;
  let product;
  const pidOf = async (id) => Number(/= (\d+)/.exec(await app.x.prop(id, '_NET_WM_PID'))?.[1]);
  const mapped = async (role) =>
    byRole(await app.x.waitForWindows((list) => byRole(list, role), { timeout: 60_000 }), role);

  // Opens the current page's dialog; its outcome lands in a global once it answers.
  const openDialog = () =>
    app.execute((folder) => {
      window.__dialogOutcome = undefined;
      window.__marlune
        .invoke('plugin:dialog|open', {
          defaultPath: folder,
          filters: [{ name: 'Marlune files', extensions: ['wydoc'] }],
        })
        .then((value) => (window.__dialogOutcome = { value }), (error) => (window.__dialogOutcome = { error }));
    }, many);
  const outcome = () => waitFor(() => app.execute(() => window.__dialogOutcome), { message: 'the dialog answer' });

  before(async () => {
    app = await startApp();
    many = path.join(app.profile.documents, 'Many');
    await mkdir(many);
    for (let i = 0; i < 50_000; i += 1000)
      await Promise.all(Array.from({ length: 1000 }, (_, j) => writeFile(path.join(many, `note ${i + j}.wydoc`), '')));
    await app.switchTo('main', { timeout: 60_000 });
    ({ value: product } = await app.invoke('default_documents_dir', {}));
    const second = await launchApp({ args: ['--app=lettra'], display: app.display, profile: app.profile });
    assert.equal((await second.exited).code, 0);
    await mapped('wyr-lettra');
  });
  after(() => app?.stop());

  it('leaves every window answering while it lists, and answers null when its helper dies', async () => {
    await app.switchTo('main');
    // Presses on the page are counted and go no further.
    await app.execute(() => {
      window.__presses = 0;
      for (const type of ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click'])
        window.addEventListener(type, (e) => {
          if (type === 'pointerdown') window.__presses += 1;
          e.preventDefault();
          e.stopImmediatePropagation();
        }, true);
    });
    await openDialog();
    const dialog = await mapped(CHOOSER);
    const main = await mapped('main');
    const helper = await pidOf(dialog.id);
    assert.notEqual(helper, await pidOf(main.id), 'the dialog belongs to a process of its own');
    assert.equal(await app.x.prop(dialog.id, 'WM_TRANSIENT_FOR'), `WM_TRANSIENT_FOR(WINDOW): window id # ${main.id}`);

    // A press on the parent beside its dialog: the parent takes no input meanwhile.
    // (Each press at a spot of its own: the engine passes over a second press where the
    // pointer has not moved.)
    const press = async (inset) => {
      const spot = [main.x + inset, main.y + main.height - inset];
      assert.ok(spot[0] < dialog.x || spot[1] > dialog.y + dialog.height, 'the spot is clear of the dialog');
      await app.x.run('xdotool', 'mousemove', '--sync', String(spot[0]), String(spot[1]));
      await app.x.run('xdotool', 'click', '1');
    };
    await press(8);

    // Held mid-listing: whatever the dialog is doing, the program answers.
    process.kill(helper, 'SIGSTOP');
    try {
      await app.switchTo('wyr-lettra');
      assert.equal((await app.invoke('default_documents_dir', {})).value, product);
      await app.switchTo('main');
      assert.equal((await app.invoke('default_documents_dir', {})).value, product);
      assert.equal(await app.execute(() => window.__dialogOutcome), null, 'the dialog is still open');
    } finally {
      process.kill(helper, 'SIGKILL');
    }
    assert.deepEqual(await outcome(), { value: null });
    await app.x.waitForWindows((list) => !byRole(list, CHOOSER), { message: 'the dialog gone' });

    // Once the dialog has answered the parent takes presses again; the one before never arrived.
    await press(16);
    await waitFor(() => app.execute(() => window.__presses), { message: 'the press after the dialog' });
    assert.equal(await app.execute(() => window.__presses), 1);
  });

  it('answers null and ends its helper when its window is closed', async () => {
    await app.switchTo('wyr-lettra');
    await openDialog();
    const helper = await pidOf((await mapped(CHOOSER)).id);
    await app.x.run('wmctrl', '-i', '-c', (await mapped('wyr-lettra')).id);
    await waitFor(() => !alive(helper), { message: 'the helper to end' });
    assert.deepEqual(await outcome(), { value: null });
    await app.x.waitForWindows((list) => !byRole(list, CHOOSER) && !byRole(list, 'wyr-lettra'), {
      message: 'the dialog and its parent gone',
    });
  });

  it('ends its helper when the program dies', async () => {
    await app.switchTo('main');
    await openDialog();
    const helper = await pidOf((await mapped(CHOOSER)).id);
    app.allowEnds();
    process.kill(await pidOf((await mapped('main')).id), 'SIGKILL');
    await waitFor(() => !alive(helper), { message: 'the helper to end' });
  });
});

describe('the helper given a request it cannot take', () => {
  // The request comes on stdin; anything but a whole one ends the helper with its message
  // before it opens a display.
  const helperGiven = (request) =>
    new Promise((resolve, reject) => {
      const child = spawn(BIN, ['--file-dialog'], { stdio: 'pipe', env: { ...process.env, DISPLAY: '' } });
      let stderr = '';
      child.stderr.on('data', (chunk) => (stderr += chunk));
      child.on('error', reject);
      child.on('close', (code, signal) => resolve({ code, signal, stderr }));
      child.stdin.on('error', () => undefined);
      child.stdin.end(request);
    });

  it('refuses a request nested 60,000 deep with its message, without a crash', async () => {
    const deep = '['.repeat(60_000) + ']'.repeat(60_000);
    const options = JSON.stringify({
      kind: 'open', multiple: false, directory: false, folder: '', name: '', filters: [], default_extension: '',
    });
    const refused = { code: 2, signal: null, message: /not a file dialog request/ };
    const noDisplay = { code: 3, signal: null, message: /cannot open display/ };
    for (const [request, expected] of [
      // A whole request gets past reading: here it finds no display.
      [`{"options":${options},"parent":0,"program":"marlune"}`, noDisplay],
      [`{"options":${deep},"parent":0,"program":"marlune"}`, refused],
      [`{"options":${options},"parent":0,"program":"marlune","more":${deep}}`, refused],
    ]) {
      const { code, signal, stderr } = await helperGiven(request);
      assert.deepEqual({ code, signal }, { code: expected.code, signal: expected.signal }, stderr);
      assert.match(stderr, expected.message);
    }
  });
});
