// The outline of a long Lettra document in the real executable: a click on an entry
// puts the caret at the start of that heading and scrolls that heading into view,
// whether the document is whole or the rest of it is still coming in.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';

const HEADINGS = 200;
const sections = Array.from({ length: HEADINGS }, (_, i) => `<h2>Heading ${i + 1}</h2><p>Short words under heading ${i + 1} of the plan.</p>`).join('');
// Past the length that opens in runs, all headings in the first run, the tail long enough to still be coming in.
const TAIL = `<p>${'the tide came in over the grey stones again '.repeat(40)}</p>`.repeat(5000);
const ORDER = [150, 31, 200, 6, 101];

describe('the outline of a long Lettra document', () => {
  let app;
  let profile;
  let folder;
  before(async () => {
    profile = await makeProfile();
    folder = path.join(profile.documents, 'Pelmora Marlune');
    await mkdir(folder, { recursive: true });
    const recents = [];
    for (const [id, title, body] of [['dout00001', 'Whole', sections], ['dout00002', 'Opening', sections + TAIL]]) {
      const file = path.join(folder, `${title}.wydoc`);
      const doc = { id, kind: 'lettra', preset: 'document', title, updated: 1000, path: file, cloud: false, body, meta: {} };
      await writeFile(file, JSON.stringify(doc));
      recents.push({ id, kind: 'lettra', title, updated: 1000, path: file, cloud: false });
    }
    await saveSettings(profile, { onboarded: true, recents });
    app = await startApp({ args: ['--app=lettra'], profile });
    await app.switchTo('wyr-lettra', { timeout: 60_000 });
    const list = await app.x.waitForWindows((l) => l.some((w) => w.role === 'wyr-lettra' && w.mapped));
    await app.x.run('wmctrl', '-i', '-r', list.find((w) => w.role === 'wyr-lettra').id, '-e', '0,0,0,1280,800');
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  /** Where the caret and the heading stand after a click on row `n`. */
  const place = (n) =>
    app.execute((i) => {
      const editor = document.querySelector('.editor .ProseMirror').editor;
      const heading = document.querySelectorAll('.editor .ProseMirror > h2')[i - 1];
      const box = document.querySelector('.ed-scroll').getBoundingClientRect();
      const rect = heading.getBoundingClientRect();
      const { $from } = editor.state.selection;
      return {
        caretIn: $from.parent.textContent,
        atStart: $from.parentOffset === 0,
        focused: editor.view.hasFocus(),
        inView: rect.top >= box.top && rect.bottom <= box.bottom,
        stillOpening: document.querySelectorAll('.editor .ProseMirror > p').length < 5000 + 200,
      };
    }, n);

  for (const [title, opening] of [['Whole', false], ['Opening', true]]) {
    it(`scrolls each chosen heading into view (${opening ? 'while the rest is still coming in' : 'whole'})`, async () => {
      await waitFor(() => app.execute((t) => [...document.querySelectorAll('.app-home .doc .dt')].some((e) => e.textContent === t), title), {
        timeout: 60_000,
        message: 'the card',
      });
      await app.execute((t) => [...document.querySelectorAll('.app-home .doc .dt')].find((e) => e.textContent === t).click(), title);
      await waitFor(() => app.execute(() => !!document.querySelector('.editor .ProseMirror > h2')), { timeout: 60_000, message: 'the text' });
      await app.click(await app.find('.editor .ed-icon[title="Outline & notes"]'));
      await waitFor(() => app.execute(() => document.querySelectorAll('.outline-panel .op-item').length === 200), {
        timeout: 60_000,
        message: 'the outline',
      });
      const rows = await app.findAll('.outline-panel .op-item');
      for (const n of ORDER) {
        await app.click(rows[n - 1]);
        const seen = await waitFor(async () => {
          const at = await place(n);
          return at.caretIn === `Heading ${n}` && at.focused && at.inView ? at : null;
        }, { timeout: 10_000, message: `heading ${n} in view with the caret` }).catch(async (err) => {
          throw new Error(`${err.message}; now ${JSON.stringify(await place(n))}`);
        });
        assert.equal(seen.atStart, true);
        // The rest comes in meanwhile; the first click at least lands while it does.
        if (opening && n === ORDER[0]) assert.equal(seen.stillOpening, true, 'the rest was still coming in');
      }
      await app.execute(() => document.querySelector('.editor .ed-icon[title="Back"]').click());
      await waitFor(() => app.execute(() => !document.querySelector('.editor')), { timeout: 60_000, message: 'the home' });
    });
  }
});
