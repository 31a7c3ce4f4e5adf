// Jotta in the real executable, as a new user meets it: the notes folder made on
// the first start, notes created and typed into with real keys, a switch back that
// finds the first note whole, search, a deletion answered in the confirm box, text
// typed just before the window closes kept in its file, a note file opened from
// the launcher in the single-note editor, and notes whose images, tables, task lists,
// styles and relative links outlast opening and typing in either editor.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';

const notesFolder = (profile) => path.join(profile.documents, 'Pelmora Marlune', 'Notes');

async function noteFiles(profile) {
  const names = (await readdir(notesFolder(profile))).filter((n) => n.endsWith('.wynote'));
  const out = {};
  for (const name of names) out[name] = await readFile(path.join(notesFolder(profile), name), 'utf8');
  return out;
}

const parsed = (text) => {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
};

/** The note files that hold one whole record with this title and body. */
async function waitForNote(profile, title, body, message) {
  return waitFor(
    async () => {
      const files = await noteFiles(profile);
      const name = Object.keys(files).find((n) => {
        const note = parsed(files[n]);
        return note?.title === title && note?.body === body;
      });
      return name ? { name, note: parsed(files[name]) } : null;
    },
    { timeout: 15_000, message },
  );
}

const rows = (app) =>
  app.execute(() => [...document.querySelectorAll('.nw-item .nw-item-t')].map((e) => e.textContent));

async function waitForRows(app, expected) {
  await waitFor(async () => JSON.stringify(await rows(app)) === JSON.stringify(expected), {
    timeout: 15_000,
    message: `the rows ${JSON.stringify(expected)}`,
  }).catch(async (err) => assert.deepEqual(await rows(app), expected, err.message));
}

async function typeNote(app, title, text) {
  await waitFor(() => app.execute(() => !!document.querySelector('.nw-edit .ProseMirror')), { message: 'the editor' });
  if (title) await app.sendKeys(await app.find('.nw-title'), title);
  await app.sendKeys(await app.find('.nw-edit .ProseMirror'), text);
}

describe('Jotta notes', () => {
  let app;
  let profile;
  let first;
  before(async () => {
    profile = await makeProfile();
    app = await startApp({ args: ['--app=jotta'], profile });
    await app.switchTo('wyr-jotta', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('makes the notes folder with its marker on the first start and shows the empty state', async () => {
    await waitFor(() => app.execute(() => document.querySelector('.nw-empty')?.textContent), { message: 'the empty list' });
    assert.equal(await app.execute(() => document.querySelector('.nw-empty').textContent), 'No notes yet. Create one with + New note.');
    assert.equal(await app.execute(() => document.querySelector('.nw-blank h2').textContent), 'Pick a note or make a new one.');
    assert.equal(await readFile(path.join(notesFolder(profile), '.wyrnotes'), 'utf8'), '1');
  });

  it('creates a note and writes its typed title and text', async () => {
    await app.click(await app.find('.nw-side-head .btn'));
    const made = await waitFor(async () => Object.keys(await noteFiles(profile).catch(() => ({}))).length === 1, {
      timeout: 5_000,
      message: 'the new note file',
    });
    assert.ok(made);
    await typeNote(app, 'Groceries', 'Milk & bread');
    first = await waitForNote(profile, 'Groceries', '<p>Milk &amp; bread</p>', 'the first note on disk');
    assert.deepEqual(Object.keys(first.note), ['id', 'title', 'body', 'updated']);
    assert.equal(first.name, `${first.note.id}.wynote`);
    await waitForRows(app, ['Groceries']);
  });

  it('keeps the first note whole when a second is made and the first chosen again', async () => {
    await app.click(await app.find('.nw-side-head .btn'));
    await waitForRows(app, ['Untitled', 'Groceries']);
    await typeNote(app, 'Trip', 'Pack the tent');
    // Chosen while the second note's save may still wait: it is written first, into its own file.
    const [, groceriesRow] = await app.findAll('.nw-item');
    await app.click(groceriesRow);
    await waitFor(
      async () => (await app.execute(() => document.querySelector('.nw-edit .ProseMirror')?.textContent)) === 'Milk & bread',
      { message: 'the first note shown again' },
    );
    await waitForNote(profile, 'Trip', '<p>Pack the tent</p>', 'the second note on disk');
    const files = await noteFiles(profile);
    assert.equal(files[first.name], JSON.stringify(first.note));
    assert.equal(Object.keys(files).length, 2);
  });

  it('narrows the list by the search text', async () => {
    const search = await app.find('.nw-search input');
    await app.sendKeys(search, 'TENT');
    await waitForRows(app, ['Trip']);
    await app.execute(() => {
      const input = document.querySelector('.nw-search input');
      input.select();
    });
    await app.sendKeys(search, 'zzz');
    await waitFor(() => app.execute(() => document.querySelector('.nw-empty')?.textContent === 'No notes match your search.'), {
      message: 'the no-match line',
    });
    await app.sendKeys(search, '\uE003\uE003\uE003');
    await waitForRows(app, ['Trip', 'Groceries']);
  });

  it('deletes the current note once the confirm box is answered OK', async () => {
    await app.click(await app.find('.nw-mb.is-danger'));
    const box = await app.x
      .waitForWindows((l) => l.some((w) => w.role === 'dialog' && w.mapped))
      .then((l) => l.find((w) => w.role === 'dialog'));
    await app.x.run('xdotool', 'windowactivate', '--sync', box.id, 'key', '--clearmodifiers', 'Return');
    await waitForRows(app, ['Trip']);
    assert.equal((await noteFiles(profile))[first.name], '');
  });

  it('keeps text typed just before the window closes', async () => {
    // A note is shown without the focus; the caret goes to its end as a click there would put it.
    await app.execute(() => document.querySelector('.nw-edit .ProseMirror').editor.commands.focus('end'));
    await typeNote(app, '', ' and stove');
    const list = await app.x.waitForWindows((l) => l.some((w) => w.role === 'wyr-jotta' && w.mapped));
    await app.x.run('wmctrl', '-i', '-c', list.find((w) => w.role === 'wyr-jotta').id);
    await waitForNote(profile, 'Trip', '<p>Pack the tent and stove</p>', 'the last text on disk').catch(async (err) => {
      assert.fail(`${err.message}: ${JSON.stringify(await noteFiles(profile))}`);
    });
  });
});

describe('a note file opened from the launcher', () => {
  let app;
  let profile;
  let file;
  before(async () => {
    profile = await makeProfile();
    file = path.join(notesFolder(profile), 'dlaunch1.wynote');
    const { mkdir, writeFile } = await import('node:fs/promises');
    await mkdir(notesFolder(profile), { recursive: true });
    await writeFile(file, JSON.stringify({ id: 'dlaunch1', title: 'From the folder', body: '<p>Folder note</p>', updated: 5 }));
    await saveSettings(profile, { onboarded: true });
    app = await startApp({ profile });
    await app.switchTo('main', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('opens in the single-note editor and saves back into the same file', async () => {
    await app.invoke('plugin:test|answer_dialogs', { answers: [file] });
    const main = (await app.x.waitForWindows((l) => l.some((w) => w.mapped && w.role === 'main'))).find((w) => w.role === 'main');
    await app.x.run('xdotool', 'windowactivate', '--sync', main.id);
    await app.x.run('xdotool', 'key', 'ctrl+o');
    await waitFor(() => app.execute(() => document.querySelector('.note-editor .ProseMirror')?.textContent === 'Folder note'), {
      message: 'the note editor',
    });
    assert.equal(await app.execute(() => document.querySelector('.note-editor .dg-badge').textContent), 'Note');
    await app.sendKeys(await app.find('.note-editor .ProseMirror'), '!');
    await waitFor(async () => JSON.parse(await readFile(file, 'utf8')).body === '<p>Folder note!</p>', {
      timeout: 15_000,
      message: 'the edit in the file',
    });
    const saved = JSON.parse(await readFile(file, 'utf8'));
    assert.equal(saved.id, 'dlaunch1');
    assert.equal(saved.title, 'From the folder');
    assert.ok(existsSync(file));
  });
});

// What the Lettra editor writes and neither note editor offers to make: both keep it.
const A_LINK = '<a target="_blank" rel="noopener noreferrer nofollow" href="docs/intro">intro</a>';
const HELD =
  `<p style="text-align: center"><u>under</u> <span style="color: #ff3217; font-family: Lora; font-size: 18px">red</span> ${A_LINK}</p>` +
  '<img src="data:image/png;base64,iVBORw0KGgo=" alt="dot">' +
  '<table style="min-width: 25px"><colgroup><col style="min-width: 25px"></colgroup><tbody><tr><td colspan="1" rowspan="1"><p>cell</p></td></tr></tbody></table>' +
  '<ul data-type="taskList"><li data-checked="true" data-type="taskItem"><label><input type="checkbox" checked="checked"><span></span></label><div><p>task</p></div></li></ul>';

describe('a note holding what the notes screen does not offer', () => {
  let app;
  let profile;
  let file;
  before(async () => {
    profile = await makeProfile();
    file = path.join(notesFolder(profile), 'dheld1.wynote');
    const { mkdir, writeFile } = await import('node:fs/promises');
    await mkdir(notesFolder(profile), { recursive: true });
    await writeFile(file, JSON.stringify({ id: 'dheld1', title: 'Held', body: `${HELD}<p>end</p>`, updated: 5 }));
    app = await startApp({ args: ['--app=jotta'], profile });
    await app.switchTo('wyr-jotta', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('keeps styles, the image, the table, the task list and the relative link when it is typed into', async () => {
    await waitFor(() => app.execute(() => document.querySelector('.nw-edit .ProseMirror')?.textContent.endsWith('end')), {
      message: 'the note shown',
    });
    await app.execute(() => document.querySelector('.nw-edit .ProseMirror').editor.commands.focus('end'));
    await typeNote(app, '', '!');
    await waitForNote(profile, 'Held', `${HELD}<p>end!</p>`, 'the typed note on disk').catch(async (err) => {
      assert.fail(`${err.message}: ${await readFile(file, 'utf8')}`);
    });
  });
});

describe('a note document holding images, tables and task lists', () => {
  let app;
  let profile;
  let file;
  before(async () => {
    profile = await makeProfile();
    file = path.join(profile.documents, 'Pelmora Marlune', 'Held.wynote');
    const { mkdir, writeFile } = await import('node:fs/promises');
    await mkdir(path.dirname(file), { recursive: true });
    // Spelt as another program may write it: the editor would write the table and the bold text otherwise.
    const body = `<p><b>bold</b> ${A_LINK}</p><table><tr><td>cell</td></tr></table>${HELD}<p>end</p>`;
    await writeFile(file, JSON.stringify({ id: 'dheld2', kind: 'note', title: 'Held', body, updated: 5, path: file, cloud: false }));
    await saveSettings(profile, { onboarded: true });
    app = await startApp({ profile });
    await app.switchTo('main', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('rewrites the file after opening with its body as read, and keeps everything through an edit', async () => {
    const before = JSON.parse(await readFile(file, 'utf8'));
    await app.invoke('plugin:test|answer_dialogs', { answers: [file] });
    const main = (await app.x.waitForWindows((l) => l.some((w) => w.mapped && w.role === 'main'))).find((w) => w.role === 'main');
    await app.x.run('xdotool', 'windowactivate', '--sync', main.id);
    await app.x.run('xdotool', 'key', 'ctrl+o');
    await waitFor(() => app.execute(() => document.querySelector('.note-editor .ed-status')?.textContent === 'Saved · Held.wynote'), {
      message: 'the rewrite after opening',
    });
    const opened = JSON.parse(await readFile(file, 'utf8'));
    assert.equal(opened.body, before.body);
    assert.ok(opened.updated > 5, `updated ${opened.updated}`);
    await app.sendKeys(await app.find('.note-editor .ProseMirror'), '!');
    const edited =
      `<p><strong>bold</strong> ${A_LINK}</p>` +
      '<table style="min-width: 25px"><colgroup><col style="min-width: 25px"></colgroup><tbody><tr><td colspan="1" rowspan="1"><p>cell</p></td></tr></tbody></table>' +
      `${HELD}<p>end!</p>`;
    await waitFor(async () => JSON.parse(await readFile(file, 'utf8')).body === edited, {
      timeout: 15_000,
      message: 'the edit in the file',
    }).catch(async (err) => assert.fail(`${err.message}: ${JSON.parse(await readFile(file, 'utf8')).body}`));
  });
});
