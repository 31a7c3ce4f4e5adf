// Lettra in the real executable, as a user meets it: a saved document opened from
// the recents of the Lettra home is rewritten with exactly its body, typing reaches
// the file, Back right after an edit has already written it, a closed tab reopens
// from the recents, the host can make the page finish a pending save, and a new
// document takes a heading, a paragraph and a list from real key presses, is saved
// through "Save to…" and reopens from the recents; relative link addresses survive
// the rewrite after opening.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { readSettings, saveSettings } from './pages.mjs';

const ENTER = '\uE007';
const NEW_BODY = '<h1>Heading</h1><p>A paragraph.</p><ul><li><p>one</p></li><li><p>two</p></li></ul>';
const LINKS_BODY =
  '<p><a target="_blank" rel="noopener noreferrer nofollow" href="docs/intro">intro</a> and ' +
  '<a target="_blank" rel="noopener noreferrer nofollow" href="https://example.com">the site</a></p>';

const readDoc = async (file) => JSON.parse(await readFile(file, 'utf8'));

const status = (app) => app.execute(() => document.querySelector('.ed-stat-status')?.textContent ?? null);
const editorHtml = (app) => app.execute(() => document.querySelector('.editor .ProseMirror')?.editor.getHTML() ?? null);

async function waitForStatus(app, text) {
  await waitFor(async () => (await status(app)) === text, { timeout: 30_000, message: `the status "${text}"` }).catch(
    async (err) => assert.equal(await status(app), text, err.message),
  );
}

/** Clicks the first element matching css whose text is `text` (or the first match). */
async function clickText(app, css, text) {
  const clicked = await waitFor(
    () =>
      app.execute(
        (sel, t) => {
          const el = [...document.querySelectorAll(sel)].find((e) => t === null || e.textContent.trim() === t);
          if (!el) return false;
          el.click();
          return true;
        },
        css,
        text ?? null,
      ),
    { timeout: 30_000, message: `${css} "${text}"` },
  );
  assert.ok(clicked);
}

async function typeInEditor(app, keys) {
  await waitFor(() => app.execute(() => !!document.querySelector('.editor .ProseMirror')), {
    timeout: 30_000,
    message: 'the editor',
  });
  await app.sendKeys(await app.find('.editor .ProseMirror'), keys);
}

const openFromRecents = (app, title) => clickText(app, '.app-home .doc .dt', title);
// Back, and its save, done: until then the editor shows, and the card of its document in
// another home tab would only bring that editor forward.
async function back(app) {
  await app.execute(() => document.querySelector('.editor .ed-icon[title="Back"]').click());
  await waitFor(() => app.execute(() => !document.querySelector('.editor') && !!document.querySelector('.app-home')), { timeout: 30_000, message: 'the Lettra home' });
}

describe('Lettra documents', () => {
  let app;
  let profile;
  let file;
  let linksFile;
  before(async () => {
    profile = await makeProfile();
    const folder = path.join(profile.documents, 'Pelmora Marlune');
    file = path.join(folder, 'Plan.wydoc');
    await mkdir(folder, { recursive: true });
    const doc = {
      id: 'dplan0001',
      kind: 'lettra',
      preset: 'document',
      title: 'Plan',
      updated: 1000,
      path: file,
      cloud: false,
      body: '<h1>Plan</h1><p>Start</p>',
      meta: {},
    };
    await writeFile(file, JSON.stringify(doc));
    linksFile = path.join(folder, 'Links.wydoc');
    const links = { ...doc, id: 'dlinks001', title: 'Links', updated: 900, path: linksFile, body: LINKS_BODY };
    await writeFile(linksFile, JSON.stringify(links));
    await saveSettings(profile, {
      onboarded: true,
      recents: [
        { id: doc.id, kind: 'lettra', title: 'Plan', updated: 1000, path: file, cloud: false },
        { id: links.id, kind: 'lettra', title: 'Links', updated: 900, path: linksFile, cloud: false },
      ],
    });
    app = await startApp({ args: ['--app=lettra'], profile });
    await app.switchTo('wyr-lettra', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('opens a saved document from the recents and rewrites it with exactly its body', async () => {
    await openFromRecents(app, 'Plan');
    await waitForStatus(app, 'Saved · Plan.wydoc');
    const saved = await readDoc(file);
    assert.equal(saved.body, '<h1>Plan</h1><p>Start</p>');
    assert.deepEqual(saved.meta, {});
    assert.ok(saved.updated > 1000, `updated ${saved.updated}`);
    // The store writes its file a moment after the change.
    await waitFor(async () => (await readSettings(profile))?.recents?.[0]?.updated === saved.updated, {
      timeout: 30_000,
      message: 'the recents entry moved up with the new time',
    });
  });

  it('writes typed text to the file once the typing pauses', async () => {
    await typeInEditor(app, ` more${ENTER}## Next`);
    const body = '<h1>Plan</h1><p>Start more</p><h2>Next</h2>';
    await waitFor(async () => (await readDoc(file)).body === body, { timeout: 30_000, message: 'the typed body on disk' });
    // The status follows the recents update, a moment after the body reached the disk.
    await waitFor(async () => (await status(app)) === 'Saved · Plan.wydoc', { message: 'the saved status' });
  });

  it('finishes a pending save at once when the host asks the page', async () => {
    await typeInEditor(app, '!');
    // Under heavy load the wait may already have run out; the file must hold the key either way.
    const pendingAtFlush = await app.executeAsync((done) => {
      const pending = document.querySelector('.ed-stat-status').textContent === 'Editing…';
      window.__MARLUNE__.flushSaves().then(() => done(pending));
    });
    assert.equal((await readDoc(file)).body, '<h1>Plan</h1><p>Start more</p><h2>Next!</h2>', `pending at flush: ${pendingAtFlush}`);
  });

  it('Back right after an edit has already written it', async () => {
    await typeInEditor(app, '?');
    await back(app);
    assert.equal((await readDoc(file)).body, '<h1>Plan</h1><p>Start more</p><h2>Next!?</h2>');
  });

  it('reopens from the recents after its tab is closed, with the text there', async () => {
    await openFromRecents(app, 'Plan');
    await waitFor(async () => (await editorHtml(app)) !== null, { message: 'the editor' });
    await app.execute(() => document.querySelector('.tab.is-active .tab-close').click());
    await waitFor(() => app.execute(() => !document.querySelector('.editor')), { message: 'the tab closed' });
    if (!(await app.execute(() => !!document.querySelector('.app-home')))) {
      await app.execute(() => document.querySelector('.tab')?.click());
    }
    await openFromRecents(app, 'Plan');
    await waitFor(async () => (await editorHtml(app)) === '<h1>Plan</h1><p>Start more</p><h2>Next!?</h2>', {
      message: 'the reopened text',
    });
    await back(app);
  });

  it('takes a heading, a paragraph and a list typed into a new document', async () => {
    await waitFor(() => app.execute(() => !document.querySelector('.editor') && !!document.querySelector('.app-home')), { message: 'the Lettra home' });
    await clickText(app, '.app-home button', '+ New document');
    await clickText(app, '.modal .preset .pt', 'Document');
    await typeInEditor(app, `# Heading${ENTER}A paragraph.${ENTER}- one${ENTER}two`);
    await waitForStatus(app, 'Not saved — choose a location');
    assert.equal(await editorHtml(app), NEW_BODY);
    assert.deepEqual(
      await app.execute(() => [...document.querySelectorAll('.ed-statusbar .ed-stat')].slice(0, 3).map((e) => e.textContent)),
      ['5 words', '37 characters', '~1 page'],
    );
  });

  it('"Save to…" writes the new document where the dialog says, with exactly its body', async () => {
    const product = path.join(profile.documents, 'Pelmora Marlune');
    const target = path.join(product, 'Typed.wydoc');
    await app.invoke('plugin:test|shown_dialogs', {});
    assert.deepEqual(await app.invoke('plugin:test|answer_dialogs', { answers: [target] }), { value: null });
    await clickText(app, '.editor .ed-action', 'Save to…');
    await waitForStatus(app, 'Saved · Typed.wydoc');
    const { value: shown } = await app.invoke('plugin:test|shown_dialogs', {});
    assert.equal(shown.length, 1);
    assert.equal(shown[0].folder, product);
    assert.equal(shown[0].name, 'Untitled document.wydoc');
    assert.deepEqual(shown[0].filters, [{ name: 'Document', patterns: ['*.wydoc'] }]);
    const saved = await readDoc(target);
    assert.equal(saved.body, NEW_BODY);
    assert.deepEqual(
      { kind: saved.kind, preset: saved.preset, title: saved.title, path: saved.path, cloud: saved.cloud, meta: saved.meta },
      { kind: 'lettra', preset: 'document', title: 'Untitled document', path: target, cloud: false, meta: {} },
    );
  });

  // Back, not the tab's close button: a Lettra home tab that stayed open lists the
  // recents it read when it was first shown, so it would not show this new entry.
  it('reopens the new document from the recents after Back', async () => {
    await back(app);
    await openFromRecents(app, 'Untitled document');
    await waitFor(async () => (await editorHtml(app)) === NEW_BODY, { message: 'the reopened new document' });
  });

  it('keeps relative link addresses through the rewrite after opening', async () => {
    await back(app);
    await openFromRecents(app, 'Links');
    await waitForStatus(app, 'Saved · Links.wydoc');
    assert.equal((await readDoc(linksFile)).body, LINKS_BODY);
    assert.equal(await editorHtml(app), LINKS_BODY);
  });
});
