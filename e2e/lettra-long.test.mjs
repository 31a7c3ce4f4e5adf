// A long Lettra document in the real executable: it shows its start and takes in the
// rest afterwards, and no save ever writes only part of it: the rewrite at opening
// writes the body exactly as read, and an edit made while the rest is still coming
// in is saved with every block of the document, the part not yet in as read.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';

const SECTIONS = 4000;
// About 2 MB, spelt as another program would (<b>, no attributes), so the editor's
// own HTML differs from it and a body written as read can be told apart.
const BODY = Array.from(
  { length: SECTIONS },
  (_, i) => `<h2>Section ${i}</h2><p>The harbour <b>morning</b> letter number ${i} waited eleven years for a reply that came.</p>` +
    `<ul><li>one ${i}</li><li>two</li></ul><p>${'grey broke over the water with the tide '.repeat(8)}</p>`,
).join('');

const readDoc = async (file) => JSON.parse(await readFile(file, 'utf8'));
const status = (app) => app.execute(() => document.querySelector('.ed-stat-status')?.textContent ?? null);

describe('a long Lettra document', () => {
  let app;
  let profile;
  let file;
  before(async () => {
    profile = await makeProfile();
    const folder = path.join(profile.documents, 'Pelmora Marlune');
    file = path.join(folder, 'Long.wydoc');
    await mkdir(folder, { recursive: true });
    const doc = { id: 'dlong0001', kind: 'lettra', preset: 'document', title: 'Long', updated: 1000, path: file, cloud: false, body: BODY, meta: {} };
    await writeFile(file, JSON.stringify(doc));
    await saveSettings(profile, { onboarded: true, recents: [{ id: doc.id, kind: 'lettra', title: 'Long', updated: 1000, path: file, cloud: false }] });
    app = await startApp({ args: ['--app=lettra'], profile });
    await app.switchTo('wyr-lettra', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('is rewritten at opening exactly as read, and shows every section once it is in', async () => {
    await waitFor(() => app.execute(() => !!document.querySelector('.app-home .doc .dt')), { timeout: 60_000, message: 'the card' });
    await app.execute(() => document.querySelector('.app-home .doc .dt').click());
    await waitFor(async () => (await status(app)) === 'Saved · Long.wydoc', { timeout: 120_000, message: 'the save at opening' });
    assert.equal((await readDoc(file)).body, BODY);
    await waitFor(
      () => app.execute((last) => document.querySelector('.editor .ProseMirror > h2:last-of-type')?.textContent === last, `Section ${SECTIONS - 1}`),
      { timeout: 120_000, message: 'the last section' },
    );
    assert.equal(await app.execute(() => document.querySelectorAll('.editor .ProseMirror > h2').length), SECTIONS);
  });

  it('saves an edit made while the rest comes in with all of the document', async () => {
    // Opened again: the editor starts over with the first run.
    await app.execute(() => document.querySelector('.editor .ed-icon[title="Back"]').click());
    await waitFor(() => app.execute(() => !document.querySelector('.editor') && !!document.querySelector('.app-home .doc .dt')), {
      timeout: 60_000,
      message: 'the home',
    });
    await app.execute(() => document.querySelector('.app-home .doc .dt').click());
    await waitFor(() => app.execute(() => !!document.querySelector('.editor .ProseMirror > h2')), { timeout: 60_000, message: 'the text' });
    // The edit and the save the host asks for before a window closes, in one task.
    const partAtSave = await app.executeAsync((done) => {
      const editor = document.querySelector('.editor .ProseMirror').editor;
      editor.commands.insertContentAt(1, 'Edited ');
      const shown = document.querySelectorAll('.editor .ProseMirror > h2').length;
      window.__MARLUNE__.flushSaves().then(() => done(shown));
    });
    const saved = (await readDoc(file)).body;
    assert.ok(saved.startsWith('<h2>Edited Section 0</h2>'), saved.slice(0, 60));
    assert.equal(saved.match(/<h2>Section \d+<\/h2>/g).length, SECTIONS - 1, `sections shown when saved: ${partAtSave}`);
    assert.ok(saved.includes(`<h2>Section ${SECTIONS - 1}</h2>`));
    // What was not yet in follows as read (the editor spells <b> as <strong>).
    const raw = /<h2>Section (\d+)<\/h2><p>The harbour <b>/.exec(saved);
    if (raw) assert.equal(saved.slice(raw.index), BODY.slice(BODY.indexOf(`<h2>Section ${raw[1]}</h2>`)));
    else assert.equal(saved, await app.execute(() => document.querySelector('.editor .ProseMirror').editor.getHTML()));
  });
});
