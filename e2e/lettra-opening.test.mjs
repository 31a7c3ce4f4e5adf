// A long Lettra document while it is still opening, in the real executable: an edit made
// before the rest of the body is in survives every way the program or its window ends,
// with every block of the document, because a save writes the rest as read instead of
// parsing it first.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { alive, makeProfile, startApp, startDisplay, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';

// About 10 MB, spelt as another program would (<b>), so what the editor wrote and
// what was written as read can be told apart.
const SECTIONS = 40_000;
const filler = 'grey broke over the water with the tide and the gulls ';
const raw = (i) => `<h2>Section ${i}</h2><p>The harbour <b>morning</b> letter ${i}. ${filler.repeat(3).trim()}</p>`;
const serialised = (i) => raw(i).replace('<b>morning</b>', '<strong>morning</strong>');
const BODY = Array.from({ length: SECTIONS }, (_, i) => raw(i)).join('');

const readDoc = async (file) => JSON.parse(await readFile(file, 'utf8'));

/** The section where `saved` switches from the editor's spelling to the body as read, or a reason it is not such a body. */
function cutOf(saved) {
  const first = serialised(0).replace('Section 0', 'Edited Section 0');
  if (!saved.startsWith(first)) return `starts ${JSON.stringify(saved.slice(0, 80))}`;
  let at = first.length;
  let i = 1;
  while (i < SECTIONS && saved.startsWith(serialised(i), at)) at += serialised(i++).length;
  const rest = i < SECTIONS ? BODY.slice(BODY.indexOf(raw(i))) : '';
  if (saved.slice(at) !== rest) return `differs after section ${i}`;
  return i;
}

async function openLong(display) {
  const profile = await makeProfile();
  const folder = path.join(profile.documents, 'Pelmora Marlune');
  const file = path.join(folder, 'Long.wydoc');
  await mkdir(folder, { recursive: true });
  const doc = { id: 'dopen0001', kind: 'lettra', preset: 'document', title: 'Long', updated: 1000, path: file, cloud: false, body: BODY, meta: {} };
  await writeFile(file, JSON.stringify(doc));
  await saveSettings(profile, { onboarded: true, recents: [{ id: doc.id, kind: 'lettra', title: 'Long', updated: 1000, path: file, cloud: false }] });
  const app = await startApp({ args: ['--app=lettra'], profile, display });
  await app.switchTo('wyr-lettra', { timeout: 60_000 });
  await waitFor(() => app.execute(() => !!document.querySelector('.app-home .doc .dt')), { timeout: 60_000, message: 'the card' });
  await app.execute(() => document.querySelector('.app-home .doc .dt').click());
  await waitFor(() => app.execute(() => !!document.querySelector('.editor .ProseMirror > h2')), { timeout: 60_000, message: 'the text' });
  return { app, profile, file };
}

/** Edits the first heading while the rest is still coming in; answers the sections in at that moment. */
const editWhileOpening = (app) =>
  app.execute(() => {
    const editor = document.querySelector('.editor .ProseMirror').editor;
    editor.commands.insertContentAt(1, 'Edited ');
    return document.querySelectorAll('.editor .ProseMirror > h2').length;
  });

describe('a long Lettra document still opening', () => {
  let display;
  before(async () => {
    display = await startDisplay({ compositor: false });
  });
  after(async () => {
    await display?.stop();
  });

  const ends = [
    ...['SIGTERM', 'SIGINT', 'SIGHUP'].map((signal) => [signal, (app) => process.kill(app.pid(), signal)]),
    [
      'the window closed',
      async (app) => {
        const list = await app.x.waitForWindows((l) => l.some((w) => w.role === 'wyr-lettra' && w.mapped));
        await app.x.run('wmctrl', '-i', '-c', list.find((w) => w.role === 'wyr-lettra').id);
      },
    ],
  ];
  it('keeps an edit when the page is in a long task as the program is told to end', async () => {
    const { app, profile, file } = await openLong(display);
    try {
      const pid = app.pid();
      await editWhileOpening(app);
      await waitFor(async () => (await app.invoke('plugin:test|saves_pending')).value === true, {
        message: 'the page telling the host it holds an edit',
      });
      // A task as long as a batch of a far longer document: queued before the host asks the
      // page for its saves, and longer than a page without edits is waited for.
      await app.execute(() => {
        setTimeout(() => {
          const end = Date.now() + 6000;
          while (Date.now() < end);
        }, 0);
      });
      process.kill(pid, 'SIGTERM');
      await waitFor(async () => (await readDoc(file)).body !== BODY, { timeout: 60_000, message: 'the edit on disk' });
      const cut = cutOf((await readDoc(file)).body);
      assert.equal(typeof cut, 'number', `the saved body: ${cut}`);
      await waitFor(() => !alive(pid), { timeout: 60_000, message: 'the program to end' });
    } finally {
      await app.stop();
      await profile.remove();
    }
  });

  for (const [name, end] of ends) {
    it(`keeps an edit made before the rest is in, with every block, through ${name}`, async () => {
      const { app, profile, file } = await openLong(display);
      try {
        const pid = app.pid();
        const shown = await editWhileOpening(app);
        assert.ok(shown < SECTIONS, 'the rest was still coming in');
        await end(app);
        // The program writes the file before it lets the window (or itself) go.
        await waitFor(async () => (await readDoc(file)).body !== BODY, { timeout: 60_000, message: 'the edit on disk' });
        const cut = cutOf((await readDoc(file)).body);
        assert.equal(typeof cut, 'number', `the saved body: ${cut}`);
        if (name.startsWith('SIG')) await waitFor(() => !alive(pid), { timeout: 60_000, message: 'the program to end' });
      } finally {
        await app.stop();
        await profile.remove();
      }
    });
  }
});
