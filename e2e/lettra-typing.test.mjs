// Keys typed through X into a long Lettra document land where they were typed, and the
// saved file holds exactly them there and nothing else changed: in a paragraph far down,
// at the end reached by Ctrl+End, and runs of spaces typed after a click into a block
// (the editor lays out its blocks with white space collapsed, all but the one typed in).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';

const SECTIONS = 6000;
// About 2.5 MB, spelt as the editor writes it, so a save of the edited document differs
// from the file only by what was typed.
const section = (i) =>
  `<h2>Section ${i}</h2><p>The harbour <strong>morning</strong> letter number ${i} waited eleven years.</p>` +
  `<ul><li><p>one ${i}</p></li><li><p>two</p></li></ul><blockquote><p>${'grey broke over the water with the tide '.repeat(6).trim()}</p></blockquote>`;
const BODY = Array.from({ length: SECTIONS }, (_, i) => section(i)).join('') + '<p>The last line</p>';
const TARGET = 4321;
const MIDDLE = 'zqx wordy';
const END = ' and more';

const readDoc = async (file) => JSON.parse(await readFile(file, 'utf8'));
const status = (app) => app.execute(() => document.querySelector('.ed-stat-status')?.textContent ?? null);

describe('typing into a long Lettra document', () => {
  let app;
  let profile;
  let file;
  let win;
  // The body the file should hold after the typing so far.
  let expected = BODY;
  const untilSaved = () =>
    waitFor(async () => (await status(app)) === 'Saved · Typed.wydoc' && (await readDoc(file)).body === expected, {
      timeout: 120_000,
      message: 'the file holding what was typed',
    }).catch(async (err) => {
      const saved = (await readDoc(file)).body;
      let i = 0;
      while (i < saved.length && saved[i] === expected[i]) i++;
      throw new Error(`${err.message}: first difference at ${i}: ${JSON.stringify(saved.slice(i - 40, i + 60))} vs ${JSON.stringify(expected.slice(i - 40, i + 60))}`);
    });
  before(async () => {
    profile = await makeProfile();
    const folder = path.join(profile.documents, 'Pelmora Marlune');
    file = path.join(folder, 'Typed.wydoc');
    await mkdir(folder, { recursive: true });
    const doc = { id: 'dtyped001', kind: 'lettra', preset: 'document', title: 'Typed', updated: 1000, path: file, cloud: false, body: BODY, meta: {} };
    await writeFile(file, JSON.stringify(doc));
    await saveSettings(profile, { onboarded: true, recents: [{ id: doc.id, kind: 'lettra', title: 'Typed', updated: 1000, path: file, cloud: false }] });
    app = await startApp({ args: ['--app=lettra'], profile });
    await app.switchTo('wyr-lettra', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('saves exactly the keys typed, where they were typed', async () => {
    await waitFor(() => app.execute(() => !!document.querySelector('.app-home .doc .dt')), { timeout: 60_000, message: 'the card' });
    await app.execute(() => document.querySelector('.app-home .doc .dt').click());
    await waitFor(async () => (await status(app)) === 'Saved · Typed.wydoc', { timeout: 200_000, message: 'the save at opening' });
    await waitFor(() => app.execute(() => document.querySelector('.editor .ProseMirror > p:last-child')?.textContent === 'The last line'), {
      timeout: 200_000,
      message: 'the whole document',
    });
    const list = await app.x.waitForWindows((l) => l.some((w) => w.role === 'wyr-lettra' && w.mapped), { timeout: 120_000 }).catch(async (err) => {
      throw new Error(`${err.message}: ${JSON.stringify(await app.x.windows())}`);
    });
    win = list.find((w) => w.role === 'wyr-lettra');
    await app.x.run('xdotool', 'windowactivate', '--sync', win.id).catch(() => undefined);
    await app.x.run('xdotool', 'windowfocus', '--sync', win.id).catch(() => undefined);
    // The caret before "waited" in the target section's paragraph, brought into view.
    await app.execute((n) => {
      const editor = document.querySelector('.editor .ProseMirror').editor;
      let at = -1;
      editor.state.doc.descendants((node, pos) => {
        if (at >= 0) return false;
        if (node.isText && node.text.includes(`letter number ${n} waited`)) at = pos + node.text.indexOf('waited');
        return !node.isTextblock || at < 0;
      });
      editor.chain().focus().setTextSelection(at).scrollIntoView().run();
    }, TARGET);
    await app.x.run('xdotool', 'type', '--delay', '40', `${MIDDLE} `);
    const middle = `letter number ${TARGET} ${MIDDLE} waited`;
    await waitFor(() => app.execute((t) => document.querySelector('.editor .ProseMirror').textContent.includes(t), middle), {
      timeout: 60_000,
      message: 'the typed words on the page',
    });
    await app.x.run('xdotool', 'key', 'ctrl+End');
    await app.x.run('xdotool', 'type', '--delay', '40', END);
    await waitFor(() => app.execute((t) => document.querySelector('.editor .ProseMirror > p:last-child')?.textContent === t, `The last line${END}`), {
      timeout: 60_000,
      message: 'the words typed at the end',
    });
    expected = BODY.replace(`letter number ${TARGET} waited`, middle).replace(/<p>The last line<\/p>$/, `<p>The last line${END}</p>`);
    await untilSaved();
  });

  it('keeps runs of spaces typed right after a click, as typed', async () => {
    // Clicks just past the end of the list item "one <n>" and types at once.
    const clickAfter = async (n) => {
      const spot = await app.execute((n) => {
        const item = [...document.querySelectorAll('.editor .ProseMirror li > p')].find((p) => p.textContent.startsWith(`one ${n}`));
        item.scrollIntoView({ block: 'center' });
        const range = document.createRange();
        range.selectNodeContents(item);
        const rects = range.getClientRects();
        const last = rects[rects.length - 1];
        return { x: last.right + 4, y: (last.top + last.bottom) / 2 };
      }, n);
      await app.x.run('xdotool', 'mousemove', String(Math.round(win.x + spot.x)), String(Math.round(win.y + spot.y)), 'click', '1');
    };
    const styles = (texts) =>
      app.execute((texts) => {
        const blocks = [...document.querySelectorAll('.editor .ProseMirror li > p')];
        return texts.map((t) => getComputedStyle(blocks.find((p) => p.textContent.startsWith(t))).whiteSpace);
      }, texts);
    const first = TARGET + 7;
    await clickAfter(first);
    await app.x.run('xdotool', 'type', '--delay', '40', '  a  b ');
    await waitFor(() => app.execute((t) => document.querySelector('.editor .ProseMirror').textContent.includes(t), `one ${first}  a  b `), {
      timeout: 60_000,
      message: 'the spaces on the page',
    });
    // The block typed in keeps its spaces; the others collapse theirs.
    assert.deepEqual(await styles([`one ${first}`, `one ${first + 1}`]), ['pre-wrap', 'normal']);
    await clickAfter(first + 1);
    await app.x.run('xdotool', 'type', '--delay', '40', '   c ');
    await waitFor(() => app.execute((t) => document.querySelector('.editor .ProseMirror').textContent.includes(t), `one ${first + 1}   c `), {
      timeout: 60_000,
      message: 'the spaces typed after the second click',
    });
    assert.deepEqual(await styles([`one ${first}`, `one ${first + 1}`]), ['normal', 'pre-wrap']);
    expected = expected
      .replace(`<li><p>one ${first}</p>`, `<li><p>one ${first}  a  b </p>`)
      .replace(`<li><p>one ${first + 1}</p>`, `<li><p>one ${first + 1}   c </p>`);
    await untilSaved();
  });
});
