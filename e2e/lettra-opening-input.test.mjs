// Clicks and keys through X while a long Lettra document is still coming in: every
// click puts the caret where it was made and every key lands there, in order, and the
// saved file, once whole, is the original with exactly the words typed at the places clicked.
// Select all and an export in that time wait for the whole without taking it in at once.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';

const filler = 'grey broke over the water with the tide and the gulls came in low over the harbour wall ';
// Spelt as the editor writes it, so the saved document differs from the file only by what was typed.
const bodyOf = (blocks) => Array.from({ length: blocks }, (_, i) => `<p>Para ${i + 1} ${filler.repeat(4).trim()}</p>`).join('');
const readDoc = async (file) => JSON.parse(await readFile(file, 'utf8'));
const status = (app) => app.execute(() => document.querySelector('.ed-stat-status')?.textContent ?? null);

const clickAt = (app, win, p) => app.x.run('xdotool', 'mousemove', String(Math.round(win.x + p.x)), String(Math.round(win.y + p.y)), 'click', '1');
/** A point inside the first paragraph's text. */
const inFirstParagraph = (app) =>
  app.execute(() => {
    const r = document.querySelector('.editor .ProseMirror > p').getBoundingClientRect();
    return { x: r.left + 20, y: r.top + r.height / 2 };
  });
/** Where the first letter of each of the first `count` paragraphs is on the screen. */
const paragraphStarts = (app, count) =>
  app.execute(
    (n) =>
      [...document.querySelectorAll('.editor .ProseMirror > p')].slice(0, n).map((p) => {
        const range = document.createRange();
        range.setStart(p.firstChild, 0);
        range.setEnd(p.firstChild, 1);
        const r = range.getBoundingClientRect();
        return { x: r.left + 1, y: r.top + r.height / 2 };
      }),
    count,
  );
const selectAllWaiting = (app) =>
  waitFor(() => app.execute(() => document.querySelector('.editor .ProseMirror').getAttribute('aria-busy') === 'true'), {
    message: 'select all waiting for the whole',
  });

// Click the start of a paragraph, wait, type a word at 30 keys a second; the steps 0.7 s
// apart as a user would go, then a pause long enough for the rest to start coming in and
// more clicks and words in it.
const STEPS = [
  [1, 'ALPHA'],
  [2, 'BRAVO'],
  [3, 'CHARLIE'],
  [1, 'DELTA'],
  [2, 'ECHO'],
  ['pause', 1.5],
  [3, 'FOXTROT'],
  ['pause', 1.2],
  [4, 'GOLF'],
  [1, 'HOTEL'],
];

function expectedBody(blocks) {
  const before = new Map();
  for (const [n, word] of STEPS) if (n !== 'pause') before.set(n, word + (before.get(n) ?? ''));
  return Array.from({ length: blocks }, (_, i) => `<p>${before.get(i + 1) ?? ''}Para ${i + 1} ${filler.repeat(4).trim()}</p>`).join('');
}

describe('clicks and keys while a long Lettra document opens', () => {
  let profile;
  before(async () => {
    profile = await makeProfile();
  });
  after(async () => {
    await profile?.remove();
  });

  // The document of `blocks` paragraphs opened from Lettra's home, its first screen shown.
  async function openLong(blocks) {
    const folder = path.join(profile.documents, 'Pelmora Marlune');
    const file = path.join(folder, `Input${blocks}.wydoc`);
    await mkdir(folder, { recursive: true });
    const id = `dinput${blocks}`;
    const body = bodyOf(blocks);
    const doc = { id, kind: 'lettra', preset: 'document', title: 'Input', updated: 1000, path: file, cloud: false, body, meta: {} };
    await writeFile(file, JSON.stringify(doc));
    await saveSettings(profile, { onboarded: true, recents: [{ id, kind: 'lettra', title: 'Input', updated: 1000, path: file, cloud: false }] });
    const app = await startApp({ args: ['--app=lettra'], profile });
    try {
      await app.switchTo('wyr-lettra', { timeout: 60_000 });
      const list = await app.x.waitForWindows((l) => l.some((w) => w.role === 'wyr-lettra' && w.mapped), { timeout: 120_000 });
      const win = list.find((w) => w.role === 'wyr-lettra');
      await app.x.run('xdotool', 'windowactivate', '--sync', win.id).catch(() => undefined);
      await waitFor(() => app.execute(() => !!document.querySelector('.app-home .doc .dt')), { timeout: 60_000, message: 'the card' });
      await app.execute(() => document.querySelector('.app-home .doc .dt').click());
      await waitFor(() => app.execute(() => document.querySelectorAll('.editor .ProseMirror > p').length >= 4), { timeout: 60_000, message: 'the first screen' });
      return { app, win, file };
    } catch (err) {
      await app.stop();
      throw err;
    }
  }

  for (const [label, blocks] of [
    ['3 MB', 8_000],
    ['10 MB', 27_000],
  ]) {
    it(`saves every word where it was typed, ${label}`, async () => {
      const { app, win, file } = await openLong(blocks);
      try {
        // Where each paragraph's first letter is on the screen: the blocks that come in go
        // after these, so the places hold.
        const points = await paragraphStarts(app, 4);
        // One xdotool run a step (its `type` takes every word after it), paced here.
        const sleep = (s) => new Promise((resolve) => setTimeout(resolve, s * 1000));
        for (const [n, word] of STEPS) {
          if (n === 'pause') {
            await sleep(word);
            continue;
          }
          await clickAt(app, win, points[n - 1]);
          await sleep(0.3);
          await app.x.run('xdotool', 'type', '--delay', '33', word);
          await sleep(0.7);
        }
        const expected = expectedBody(blocks);
        await waitFor(async () => (await status(app)) === `Saved · Input${blocks}.wydoc` && (await readDoc(file)).body === expected, {
          timeout: 240_000,
          message: 'the file holding the words where they were typed',
        }).catch(async (err) => {
          // What stands before "Para n" in the first paragraphs, saved and expected.
          const heads = (html) => [...html.matchAll(/<p>([^<]*?)Para (\d+) /g)].slice(0, 5).map((m) => `${m[2]}:${m[1]}`).join(' ');
          throw new Error(`${err.message}: saved ${heads((await readDoc(file)).body)}; expected ${heads(expected)}`);
        });
        // And the page shows what the file holds, whole.
        await waitFor(async () => (await app.execute(() => document.querySelectorAll('.editor .ProseMirror > p').length)) === blocks, {
          timeout: 240_000,
          message: 'every block in',
        });
      } finally {
        await app.stop();
      }
    });
  }
  for (const [label, size, blocks, layout, keys] of [
    ['Ctrl+A', '10 MB', 27_000, null, 'ctrl+a'],
    // Its A key gives "ф": the engine tells it by its code alone.
    ['Ctrl+ф on a Cyrillic layout', '3 MB', 8_000, 'ru,us', 'ctrl+Cyrillic_ef'],
  ]) {
    it(`selects the whole with ${label} while the rest comes in, and the keys typed meanwhile replace it, ${size}`, async () => {
      const { app, win, file } = await openLong(blocks);
      try {
        await clickAt(app, win, await inFirstParagraph(app));
        if (layout) await app.x.run('setxkbmap', '-layout', layout);
        await app.x.run('xdotool', 'key', keys);
        if (layout) await app.x.run('setxkbmap', '-layout', 'us');
        // Typed at once, before the whole is in.
        await app.x.run('xdotool', 'type', '--delay', '33', 'NEW');
        await waitFor(async () => (await status(app)) === `Saved · Input${blocks}.wydoc` && (await readDoc(file)).body === '<p>NEW</p>', {
          timeout: 240_000,
          message: 'the file holding only what was typed over the whole',
        }).catch(async (err) => {
          const body = (await readDoc(file)).body;
          throw new Error(`${err.message}: saved ${body.length} characters, starting ${JSON.stringify(body.slice(0, 80))}`);
        });
        assert.equal(await app.execute(() => document.querySelector('.editor .ProseMirror').textContent), 'NEW');
      } finally {
        if (layout) await app.x.run('setxkbmap', '-layout', 'us').catch(() => undefined);
        await app.stop();
      }
    });
  }

  it('moves the caret by an arrow key held for the whole after Ctrl+A, 10 MB', async () => {
    const blocks = 27_000;
    const { app, win, file } = await openLong(blocks);
    try {
      await clickAt(app, win, await inFirstParagraph(app));
      await app.x.run('xdotool', 'key', 'ctrl+a');
      await selectAllWaiting(app);
      // Right on the whole selected puts the caret at its end, where the word goes.
      await app.x.run('xdotool', 'key', 'Right');
      await app.x.run('xdotool', 'type', '--delay', '33', 'END');
      const expected = bodyOf(blocks).replace(/<\/p>$/, 'END</p>');
      await waitFor(async () => (await status(app)) === `Saved · Input${blocks}.wydoc` && (await readDoc(file)).body === expected, {
        timeout: 240_000,
        message: 'the file holding the word at the end',
      }).catch(async (err) => {
        const body = (await readDoc(file)).body;
        throw new Error(`${err.message}: saved ${body.length} characters, starting ${JSON.stringify(body.slice(0, 40))}, ending ${JSON.stringify(body.slice(-40))}`);
      });
    } finally {
      await app.stop();
    }
  });

  it('puts the caret where a click after Ctrl+A lands, without taking the rest in first, 10 MB', async () => {
    const blocks = 27_000;
    const { app, win, file } = await openLong(blocks);
    try {
      const [first, second] = await paragraphStarts(app, 2);
      await clickAt(app, win, first);
      await app.x.run('xdotool', 'key', 'ctrl+a');
      await selectAllWaiting(app);
      // The user thinks better of it and clicks into the text, then types there.
      await clickAt(app, win, second);
      await app.x.run('xdotool', 'type', '--delay', '33', 'HERE');
      const seen = await waitFor(
        () =>
          app.execute(() => {
            const paras = document.querySelectorAll('.editor .ProseMirror > p');
            return paras[1].textContent.startsWith('HEREPara 2 ') && { count: paras.length };
          }),
        { timeout: 240_000, message: 'the word at the click' },
      );
      // The page drew the word while the rest was still to come: the click took nothing in.
      assert.ok(seen.count < blocks, `${seen.count} blocks in when the word showed`);
      const expected = bodyOf(blocks).replace('<p>Para 2 ', '<p>HEREPara 2 ');
      await waitFor(async () => (await status(app)) === `Saved · Input${blocks}.wydoc` && (await readDoc(file)).body === expected, {
        timeout: 240_000,
        message: 'the file holding the word where it was typed',
      });
    } finally {
      await app.stop();
    }
  });

  it('exports the whole, brought in after the click, not in it, 10 MB', async () => {
    const blocks = 27_000;
    const { app } = await openLong(blocks);
    try {
      const target = path.join(profile.documents, 'out', 'Input.md');
      await mkdir(path.dirname(target), { recursive: true });
      await app.invoke('plugin:test|answer_dialogs', { answers: [target] });
      const click = (css, text) =>
        waitFor(
          () =>
            app.execute(
              (sel, t) => {
                const el = [...document.querySelectorAll(sel)].find((e) => e.textContent.trim() === t);
                el?.click();
                return !!el;
              },
              css,
              text,
            ),
          { message: `${css} "${text}"` },
        );
      await click('.editor .ed-export > .ed-action', 'Export ▾');
      await click('.editor .ed-menu button', 'Markdown (.md)');
      // The click took nothing in at once: the rest is still coming.
      assert.ok((await app.execute(() => document.querySelectorAll('.editor .ProseMirror > p').length)) < blocks);
      const written = await waitFor(() => readFile(target, 'utf8'), { timeout: 240_000, message: target });
      const paragraphs = written.split('\n\n').filter((p) => p.startsWith('Para '));
      assert.equal(paragraphs.length, blocks);
      assert.ok(paragraphs.at(-1).startsWith(`Para ${blocks} `));
    } finally {
      await app.stop();
    }
  });
});
