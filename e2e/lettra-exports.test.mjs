// Lettra's side panel, exports and Send to Ravelle in the real executable, as a
// new user meets them: a document typed with real keys (a heading, a paragraph with
// bold and a link, a list), its outline row moving the cursor, Markdown and text
// exports written where the dialog says, a cancelled and a failed export, and a deck
// of the headings opened in a tab of its own.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';

const ENTER = '\uE007';
const CTRL = '\uE009';

const LINK = '<a target="_blank" rel="noopener noreferrer nofollow" href="https://example.com">https://example.com</a>';
const BODY = `<h1>Plan</h1><p>Ship <strong>bold</strong> and ${LINK}</p><ul><li><p>one</p></li><li><p>two</p></li></ul>`;
const MARKDOWN = '# Plan\n\nShip **bold** and [https://example.com](https://example.com)\n\n- one\n- two\n';
const TEXT = 'Plan\nShip bold and https://example.com\none\n\ntwo\n';

const status = (app) => app.execute(() => document.querySelector('.editor .ed-stat-status')?.textContent ?? null);
const editorHtml = (app) => app.execute(() => document.querySelector('.editor .ProseMirror')?.editor.getHTML() ?? null);
const selectionFrom = (app) => app.execute(() => document.querySelector('.editor .ProseMirror').editor.state.selection.from);

/** Clicks the first element matching css whose text is `text`. */
async function clickText(app, css, text) {
  await waitFor(
    () =>
      app.execute(
        (sel, t) => {
          const el = [...document.querySelectorAll(sel)].find((e) => e.textContent.trim() === t);
          if (!el) return false;
          el.click();
          return true;
        },
        css,
        text,
      ),
    { timeout: 30_000, message: `${css} "${text}"` },
  );
}

/** Waits until the element is the one a pointer at its centre would hit, then answers its id. */
async function reachable(app, css) {
  await waitFor(
    () =>
      app.execute((sel) => {
        const el = document.querySelector(sel);
        if (!el) return false;
        const r = el.getBoundingClientRect();
        const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
        return !!hit && (hit === el || el.contains(hit));
      }, css),
    { message: `${css} on screen` },
  );
  return app.find(css);
}

const choose = async (app, menu, item) => {
  await clickText(app, '.editor .ed-export > .ed-action', menu);
  await clickText(app, '.editor .ed-menu button', item);
};

/** The active tab's surface as the App root holds it: its kind and document. */
const activeSurface = (app) =>
  app.execute(() => {
    const pane = [...document.querySelectorAll('.tab-pane')].find((p) => p.style.display !== 'none');
    const key = pane && Object.keys(pane).find((k) => k.startsWith('__reactFiber$'));
    const stack = key ? [pane[key]] : [];
    while (stack.length) {
      const fiber = stack.pop();
      const surface = fiber.memoizedProps?.tab?.surface;
      if (surface) return JSON.parse(JSON.stringify({ kind: surface.kind, doc: surface.doc ?? null }));
      if (fiber.sibling && fiber !== pane[key]) stack.push(fiber.sibling);
      if (fiber.child) stack.push(fiber.child);
    }
    return null;
  });

describe('Lettra side panel, exports and Send to Ravelle', () => {
  let app;
  let profile;
  let product;

  before(async () => {
    profile = await makeProfile();
    product = path.join(profile.documents, 'Pelmora Marlune');
    await mkdir(product, { recursive: true });
    await saveSettings(profile, { onboarded: true });
    app = await startApp({ args: ['--app=lettra'], profile });
    await app.switchTo('wyr-lettra', { timeout: 60_000 });
    await app.invoke('plugin:test|shown_dialogs', {});
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('takes a heading, bold, a link and a list from real keys', async () => {
    await clickText(app, '.app-home button', '+ New document');
    await clickText(app, '.modal .preset .pt', 'Document');
    // A modifier is released at the end of each send, so each shortcut goes on its own.
    // A new document puts the focus in its body once the editor is up: wait for that,
    // or it could move there between the select-all and the typing below.
    await waitFor(() => app.execute(() => document.activeElement?.classList.contains('ProseMirror') === true), {
      message: 'the body focused',
    });
    const title = await reachable(app, '.editor .ed-title');
    await app.sendKeys(title, `${CTRL}a`);
    await app.sendKeys(title, 'Plan');
    const page = await reachable(app, '.editor .ProseMirror');
    for (const keys of [`# Plan${ENTER}Ship `, `${CTRL}b`, 'bold', `${CTRL}b`, ` and https://example.com${ENTER}- one${ENTER}two`]) {
      await app.sendKeys(page, keys);
    }
    await waitFor(async () => (await editorHtml(app)) === BODY, { timeout: 15_000, message: 'the typed body' }).catch(async (err) =>
      assert.equal(await editorHtml(app), BODY, err.message),
    );
  });

  it('lists the heading in the outline; a click on it moves the cursor there', async () => {
    assert.equal(await app.execute(() => document.querySelector('.editor .outline-panel')), null, 'closed for a plain document');
    await app.click(await reachable(app, '.editor .ed-icon[title="Outline & notes"]'));
    await waitFor(
      () => app.execute(() => [...document.querySelectorAll('.editor .op-item')].map((e) => e.textContent).join('|') === '1Plan'),
      { message: 'the outline row' },
    );
    assert.notEqual(await selectionFrom(app), 1);
    await app.click(await reachable(app, '.editor .outline-panel .op-item'));
    await waitFor(
      () =>
        app.execute(() => {
          const pm = document.querySelector('.editor .ProseMirror');
          return pm.editor.state.selection.from === 1 && document.activeElement === pm;
        }),
      { message: 'the cursor at the start of the heading, in the editor' },
    );
  });

  for (const [item, ext, label, expected] of [
    ['Markdown (.md)', 'md', 'Markdown', MARKDOWN],
    ['Plain text (.txt)', 'txt', 'Text', TEXT],
  ]) {
    it(`exports ${label} where the dialog says, exactly`, async () => {
      const target = path.join(product, 'out', `Plan.${ext}`);
      assert.deepEqual(await app.invoke('plugin:test|answer_dialogs', { answers: [target] }), { value: null });
      await choose(app, 'Export ▾', item);
      const written = await waitFor(() => readFile(target, 'utf8'), { timeout: 15_000, message: target });
      assert.equal(written, expected);
      const { value: shown } = await app.invoke('plugin:test|shown_dialogs', {});
      assert.equal(shown.length, 1);
      assert.equal(shown[0].folder, product);
      assert.equal(shown[0].name, `Plan.${ext}`);
      assert.deepEqual(shown[0].filters, [{ name: label, patterns: [`*.${ext}`] }]);
    });
  }

  it('a cancelled export writes nothing and says nothing', async () => {
    // An earlier step's edit may still be waiting to save: start from a settled status.
    const before = await waitFor(async () => {
      const now = await status(app);
      return now && now !== 'Editing…' && now;
    }, { message: 'a settled status' });
    const listed = (await readdir(product)).sort();
    await app.invoke('plugin:test|answer_dialogs', { answers: [null] });
    await choose(app, 'Export ▾', 'HTML (.html)');
    await waitFor(async () => (await app.invoke('plugin:test|shown_dialogs', {})).value.length === 1, { message: 'the dialog' });
    assert.equal(await status(app), before);
    // Other windows may make folders of their own here (the notes folder): only
    // what the export would have written matters.
    assert.deepEqual((await readdir(product)).sort(), listed);
  });

  it('a failed write is told in the status line', async () => {
    const blocker = path.join(product, 'blocker');
    await writeFile(blocker, 'a file, not a folder');
    await app.invoke('plugin:test|answer_dialogs', { answers: [path.join(blocker, 'Plan.md')] });
    await choose(app, 'Export ▾', 'Markdown (.md)');
    const shown = await waitFor(async () => ((await status(app)) ?? '').startsWith("Couldn't export. ") && (await status(app)), {
      timeout: 15_000,
      message: 'the failure in the status line',
    });
    assert.match(shown, /^Couldn't export\. .*\(os error \d+\)$/);
    assert.equal(await readFile(blocker, 'utf8'), 'a file, not a folder');
  });

  it('Send to Ravelle opens a new tab with the deck of the headings', async () => {
    await choose(app, 'Send to ▾', 'Ravelle (headings → slides)');
    const surface = await waitFor(async () => {
      const s = await activeSurface(app);
      return s?.kind === 'ravelle' && s;
    }, { message: 'the Ravelle tab' });
    const text = (id, y, value, size, weight) => ({ id, type: 'text', x: 8, y, w: 84, text: value, size, weight, color: '#16161a', align: 'left' });
    assert.deepEqual(
      { ...surface.doc, id: undefined, updated: undefined },
      {
        id: undefined,
        kind: 'ravelle',
        preset: 'presentation',
        title: 'Plan',
        updated: undefined,
        path: null,
        cloud: false,
        body: {
          theme: 'clean',
          font: '-apple-system, "Segoe UI", system-ui, sans-serif',
          slides: [
            {
              id: 'sx0',
              bg: '#ffffff',
              elements: [
                text('x1', 12, 'Plan', 44, 700),
                text('x2', 32, 'Ship bold and https://example.com', 24, 400),
                text('x3', 48, 'onetwo', 24, 400),
              ],
            },
          ],
        },
      },
    );
    assert.match(surface.doc.id, /^d[0-9a-z]+$/);
    const tabs = await app.execute(() => [...document.querySelectorAll('.tab')].map((t) => t.classList.contains('is-active')));
    assert.equal(tabs.length, 3, 'the Lettra home, the document and the deck');
    assert.deepEqual(tabs, [false, false, true]);
  });
});
