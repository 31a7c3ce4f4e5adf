// File dialogs from a page of the real executable: the framework's save and open
// dialogs and the three picker commands, answered through the test build's dialog
// seam (plugin:test|answer_dialogs), one real system dialog driven by keys, and the
// launcher's "Open…" (Ctrl+O) opening the document its dialog answers.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';

const PNG = Buffer.from(
  '89504e470d0a1a0a0000000d4948445200000001000000010806000000' +
    '1f15c4890000000d49444154789c63f8cfc0f01f0005000201a0a1b5500000000049454e44ae426082',
  'hex',
);

describe('file dialogs', () => {
  let app;
  let product;

  // Queues the answers, runs the call and hands back its outcome with the options of
  // the dialogs it showed.
  async function answered(answers, cmd, args) {
    assert.deepEqual(await app.invoke('plugin:test|answer_dialogs', { answers }), { value: null });
    const outcome = await app.invoke(cmd, args);
    const { value: shown } = await app.invoke('plugin:test|shown_dialogs', {});
    return { ...outcome, shown };
  }

  before(async () => {
    app = await startApp();
    await app.switchTo('main', { timeout: 60_000 });
    ({ value: product } = await app.invoke('default_documents_dir', {}));
    await app.invoke('plugin:test|shown_dialogs', {});
  });
  after(() => app?.stop());

  it('saves to a name typed without an extension with the type’s extension', async () => {
    const { value, shown } = await answered(['report'], 'plugin:dialog|save', {
      defaultPath: `${product}/Untitled.csv`,
      filters: [{ name: 'CSV', extensions: ['csv'] }],
    });
    assert.equal(value, path.join(product, 'report.csv'));
    assert.deepEqual(shown, [
      {
        kind: 'save',
        multiple: false,
        directory: false,
        folder: product,
        name: 'Untitled.csv',
        filters: [{ name: 'CSV', patterns: ['*.csv'] }],
        default_extension: 'csv',
      },
    ]);
  });

  it('opens a save dialog on a default path that is a folder with no name', async () => {
    const { value, shown } = await answered([`${product}/notes.md`], 'plugin:dialog|save', {
      defaultPath: `${product}/`,
      filters: [{ name: 'Markdown', extensions: ['md'] }],
    });
    assert.equal(value, `${product}/notes.md`);
    assert.equal(shown[0].folder, product);
    assert.equal(shown[0].name, '');
  });

  it('answers null for a cancelled save or open dialog', async () => {
    assert.equal((await answered([null], 'plugin:dialog|save', { defaultPath: 'Untitled document.wydoc' })).value, null);
    const open = await answered([null], 'plugin:dialog|open', {
      multiple: false,
      directory: false,
      filters: [{ name: 'Marlune files', extensions: ['wydoc', 'wypres', 'wysheet', 'wynote'] }],
    });
    assert.equal(open.value, null);
    assert.deepEqual(open.shown[0].filters, [
      { name: 'Marlune files', patterns: ['*.wydoc', '*.wypres', '*.wysheet', '*.wynote'] },
    ]);
    assert.equal(open.shown[0].folder, '');
  });

  it('answers a list for an open dialog of several files', async () => {
    const { value } = await answered([['/tmp/a.txt', '/tmp/b.txt']], 'plugin:dialog|open', { multiple: true });
    assert.deepEqual(value, ['/tmp/a.txt', '/tmp/b.txt']);
  });

  it('refuses mistyped dialog options with an argument error', async () => {
    assert.deepEqual(await app.invoke('plugin:dialog|save', { filters: 'csv' }), {
      error: 'invalid args `filters` for command `save`: invalid type: string, expected a sequence',
    });
  });

  it('pick_open_files offers the office types and answers [] when cancelled', async () => {
    const { value, shown } = await answered([null], 'pick_open_files', {});
    assert.deepEqual(value, []);
    assert.equal(shown[0].multiple, true);
    assert.deepEqual(
      shown[0].filters.map((f) => f.name),
      ['Documents', 'Spreadsheets', 'Presentations', 'Images', 'All files'],
    );
    assert.deepEqual(shown[0].filters[4].patterns, ['*.*']);
    assert.equal(shown[0].default_extension, 'txt');
    assert.deepEqual((await answered([['/tmp/x.pdf', '/tmp/y.csv']], 'pick_open_files', {})).value, [
      '/tmp/x.pdf',
      '/tmp/y.csv',
    ]);
  });

  it('pick_save_destination proposes the suggested name as given', async () => {
    const chosen = path.join(app.profile.home, 'Plan');
    const { value, shown } = await answered([chosen], 'pick_save_destination', { suggested: 'Plan/é 1.txt' });
    assert.equal(value, chosen, 'no default extension without file types');
    assert.equal(shown[0].name, 'Plan/é 1.txt');
    assert.equal(shown[0].folder, '');
    assert.deepEqual(shown[0].filters, [{ name: 'All Files', patterns: ['*.*'] }]);
    assert.equal((await answered([null], 'pick_save_destination', { suggested: '' })).value, null);
    assert.deepEqual(await app.invoke('pick_save_destination', {}), {
      error:
        'invalid args `suggested` for command `pick_save_destination`: command pick_save_destination missing required key suggested',
    });
  });

  it('pick_image_data_url answers the picture as a data URL', async () => {
    const pictures = path.join(app.profile.home, 'Pictures');
    await mkdir(pictures, { recursive: true });
    await writeFile(path.join(pictures, 'dot.png'), PNG);
    await writeFile(path.join(pictures, 'photo.JPG'), Buffer.from('abcd'));
    await writeFile(path.join(pictures, 'empty.png'), Buffer.alloc(0));

    const dot = await answered([path.join(pictures, 'dot.png')], 'pick_image_data_url', {});
    assert.equal(dot.value, `data:image/png;base64,${PNG.toString('base64')}`);
    assert.deepEqual(dot.shown[0].filters, [
      { name: 'Images', patterns: ['*.png', '*.jpg', '*.jpeg', '*.webp', '*.gif', '*.svg'] },
    ]);
    assert.equal(dot.shown[0].multiple, false);
    assert.equal((await answered([path.join(pictures, 'photo.JPG')], 'pick_image_data_url', {})).value, 'data:image/jpeg;base64,YWJjZA==');
    assert.equal((await answered([path.join(pictures, 'empty.png')], 'pick_image_data_url', {})).value, 'data:image/png;base64,');
    assert.equal((await answered([null], 'pick_image_data_url', {})).value, null);
    assert.deepEqual(await answered([path.join(pictures, 'gone.png')], 'pick_image_data_url', {}), {
      error: 'No such file or directory (os error 2)',
      shown: [dot.shown[0]],
    });
  });

  it('a real save dialog appends the extension to a typed name, and Escape cancels', async () => {
    // The page's call stays pending while the system dialog is up; its outcome lands in a global.
    const start = (args) =>
      app.execute((a) => {
        window.__dialogOutcome = undefined;
        window.__marlune
          .invoke('plugin:dialog|save', a)
          .then((value) => (window.__dialogOutcome = { value }), (error) => (window.__dialogOutcome = { error }));
      }, args);
    const outcome = () => waitFor(() => app.execute(() => window.__dialogOutcome), { message: 'the dialog answer' });
    const dialogWindow = async () =>
      (await app.x.waitForWindows((list) => list.some((w) => w.mapped && w.role === 'GtkFileChooserDialog'))).find(
        (w) => w.mapped && w.role === 'GtkFileChooserDialog',
      );
    const args = { defaultPath: `${product}/Untitled.csv`, filters: [{ name: 'CSV', extensions: ['csv'] }] };

    // Keys go to the focused window as real input: GTK ignores events sent to a window.
    const focus = (dialog) => app.x.run('xdotool', 'windowactivate', '--sync', dialog.id);

    await start(args);
    let dialog = await dialogWindow();
    await focus(dialog);
    await app.x.run('xdotool', 'key', 'Escape');
    assert.deepEqual(await outcome(), { value: null });

    await start(args);
    dialog = await dialogWindow();
    await focus(dialog);
    await app.x.run('xdotool', 'key', 'ctrl+a');
    await app.x.run('xdotool', 'type', '--delay', '20', 'typed');
    await app.x.run('xdotool', 'key', 'Return');
    assert.deepEqual(await outcome(), { value: path.join(product, 'typed.csv') });
  });

  it('a real save dialog asks before the added extension replaces a file', async () => {
    await writeFile(path.join(product, 'kept.csv'), 'a,b\n');
    await app.execute((a) => {
      window.__dialogOutcome = undefined;
      window.__marlune.invoke('plugin:dialog|save', a).then((value) => (window.__dialogOutcome = { value }));
    }, { defaultPath: `${product}/Untitled.csv`, filters: [{ name: 'CSV', extensions: ['csv'] }] });
    const mapped = async (role) =>
      (await app.x.waitForWindows((list) => list.some((w) => w.mapped && w.role === role))).find(
        (w) => w.mapped && w.role === role,
      );
    const press = async (role, ...keys) => {
      await app.x.run('xdotool', 'windowactivate', '--sync', (await mapped(role)).id);
      for (const key of keys) await app.x.run('xdotool', 'key', key);
    };
    const typeName = async () => {
      await press('GtkFileChooserDialog', 'ctrl+a');
      await app.x.run('xdotool', 'type', '--delay', '20', 'kept');
      await app.x.run('xdotool', 'key', 'Return');
    };

    // Declining goes back to the dialog; the page is still waiting.
    await typeName();
    await press('dialog', 'Escape');
    await mapped('GtkFileChooserDialog');
    assert.equal(await app.execute(() => window.__dialogOutcome), null);

    await typeName();
    await press('dialog', 'alt+r');
    const outcome = await waitFor(() => app.execute(() => window.__dialogOutcome), { message: 'the dialog answer' });
    assert.deepEqual(outcome, { value: path.join(product, 'kept.csv') });
  });
});

describe('Open… in the launcher', () => {
  let app;
  let profile;
  let file;
  before(async () => {
    profile = await makeProfile();
    file = path.join(profile.documents, 'Trip.wydoc');
    const doc = {
      id: 'dtrip0001',
      kind: 'lettra',
      preset: 'document',
      title: 'Trip',
      updated: 1000,
      path: file,
      cloud: false,
      body: '<h1>Trip</h1><p>Pack the tent</p>',
      meta: {},
    };
    await writeFile(file, JSON.stringify(doc));
    const settings = path.join(profile.config, 'app.pelmora.marlune');
    await mkdir(settings, { recursive: true });
    await writeFile(path.join(settings, 'settings.json'), JSON.stringify({ onboarded: true }));
    app = await startApp({ profile });
    await app.switchTo('main', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('Ctrl+O opens the suite document that the open dialog answers', async () => {
    await app.invoke('plugin:test|answer_dialogs', { answers: [file] });
    const main = (await app.x.waitForWindows((list) => list.some((w) => w.mapped && w.role === 'main'))).find(
      (w) => w.mapped && w.role === 'main',
    );
    await app.x.run('xdotool', 'windowactivate', '--sync', main.id);
    await app.x.run('xdotool', 'key', 'ctrl+o');
    const text = await waitFor(
      () => app.execute(() => document.querySelector('.editor .ProseMirror')?.textContent ?? null),
      { message: 'the opened document' },
    );
    assert.match(text, /Pack the tent/);
    const { value: shown } = await app.invoke('plugin:test|shown_dialogs', {});
    assert.deepEqual(shown, [
      {
        kind: 'open',
        multiple: false,
        directory: false,
        folder: '',
        name: '',
        filters: [{ name: 'Marlune files', patterns: ['*.wydoc', '*.wypres', '*.wysheet', '*.wynote'] }],
        default_extension: 'wydoc',
      },
    ]);
  });
});
