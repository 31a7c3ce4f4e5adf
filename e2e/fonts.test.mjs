// Lettra's formatting toolbar and font picker in the real executable, as a new
// user meets them: a word gets a family chosen by searching the picker, a size,
// bold, a colour, a highlight and centred alignment; the file holds exactly the
// body those choices give, the reopened document shows the family on the picker,
// and the loopback font service saw each family once per page and nothing for the
// rows that were never shown.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';

const BODY =
  '<p style="text-align: center">Pick one <span style="color: #ff3217; font-family: &quot;Playfair Display&quot;; font-size: 24px">' +
  '<strong><mark data-color="#fff3b0" style="background-color: #fff3b0; color: inherit">word</mark></strong></span> here</p>';
const SCRIPT_BODY =
  '<p><span style="font-family: Tangerine">Dear</span> <span style="font-family: &quot;Special Elite&quot;">diary</span>, ' +
  '<span style="font-family: Tangerine">again</span></p>';
// No query typed on the way to "play" lists these near the top.
const NEVER_SHOWN = ['Great Vibes', 'VT323', 'Caveat', 'Climate Crisis', 'Lusitana', 'Fira Code'];

const readDoc = async (file) => JSON.parse(await readFile(file, 'utf8'));
const count = (list, family) => list.filter((f) => f === family).length;

// Selects the word through the editor, as a double-click would, once the editor
// has taken the focus it asks for when it opens (that puts the cursor at the end).
async function selectWord(app, word) {
  await waitFor(() => app.execute(() => !!document.querySelector('.editor .ProseMirror-focused')), { message: 'the editor focused' });
  return app.execute((w) => {
    const editor = document.querySelector('.editor .ProseMirror').editor;
    let from = -1;
    editor.state.doc.descendants((node, pos) => {
      if (from < 0 && node.isText && node.text.includes(w)) from = pos + node.text.indexOf(w);
    });
    editor.chain().focus().setTextSelection({ from, to: from + w.length }).run();
    const { from: a, to: b } = editor.state.selection;
    return editor.state.doc.textBetween(a, b);
  }, word);
}

async function clickCss(app, css) {
  const id = await waitFor(async () => {
    try {
      return await app.find(css);
    } catch {
      return null;
    }
  }, { message: css });
  await app.click(id);
}

describe('Lettra formatting toolbar and font picker', () => {
  let app;
  let profile;
  let file;
  before(async () => {
    profile = await makeProfile();
    const folder = path.join(profile.documents, 'Pelmora Marlune');
    file = path.join(folder, 'Fonts.wydoc');
    await mkdir(folder, { recursive: true });
    const doc = { id: 'dfonts001', kind: 'lettra', preset: 'document', title: 'Fonts', updated: 1000, path: file, cloud: false, body: '<p>Pick one word here</p>', meta: {} };
    await writeFile(file, JSON.stringify(doc));
    // Saved with two families that nothing but the document itself asks for.
    const script = { ...doc, id: 'dfonts002', title: 'Script', path: path.join(folder, 'Script.wydoc'), body: SCRIPT_BODY };
    await writeFile(script.path, JSON.stringify(script));
    await saveSettings(profile, {
      onboarded: true,
      recents: [
        { id: doc.id, kind: 'lettra', title: 'Fonts', updated: 1000, path: file, cloud: false },
        { id: script.id, kind: 'lettra', title: 'Script', updated: 900, path: script.path, cloud: false },
      ],
    });
    app = await startApp({ args: ['--app=lettra'], profile });
    await app.switchTo('wyr-lettra', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('loads the five start-up families from the stand-in as the page starts', async () => {
    const links = await app.execute(() => [...document.head.querySelectorAll('link[id^="gf-"]')].map((l) => [l.id, l.href]));
    assert.deepEqual(links.map(([id]) => id), ['gf-Inter', 'gf-Roboto', 'gf-Lora', 'gf-Playfair-Display', 'gf-JetBrains-Mono']);
    assert.ok(links[3][1].startsWith(`${app.fonts.url}/css2?family=Playfair+Display:wght@400;500;600;700&display=swap`), links[3][1]);
    await waitFor(() => count(app.fonts.familiesRequested(), 'JetBrains Mono') > 0, { message: 'the start-up requests' });
    // The stand-in's faces arrive: the page may show the family by name.
    await waitFor(() => app.executeAsync((done) => document.fonts.load("16px 'Playfair Display'").then((f) => done(f.length > 0), () => done(false))), {
      message: 'the Playfair Display face',
    });
  });

  it('formats a word with the toolbar, and the file holds exactly that body', async () => {
    await waitFor(() => app.execute(() => !!document.querySelector('.app-home')), { message: 'the Lettra home' });
    await app.execute(() => [...document.querySelectorAll('.app-home .doc .dt')].find((e) => e.textContent.trim() === 'Fonts').click());
    await waitFor(() => app.execute(() => !!document.querySelector('.editor .ProseMirror')?.editor), { message: 'the editor' });
    const before = app.fonts.familiesRequested().length;
    assert.equal(await selectWord(app, 'word'), 'word');

    await clickCss(app, '.toolbar .fp-anchor');
    await waitFor(() => app.execute(() => document.activeElement?.classList.contains('fp-search')), { message: 'the search field focused' });
    // Rows in and near view at opening fetch their faces; the rest of the list does not.
    await waitFor(() => app.execute(() => !!document.getElementById('gf-Open-Sans')), { message: 'links for the visible rows' });
    const atOpening = await app.execute(() => document.head.querySelectorAll('link[id^="gf-"]').length - 5);
    assert.ok(atOpening > 0 && atOpening <= 25, `${atOpening} stylesheets at opening`);
    await waitFor(() => app.fonts.familiesRequested().slice(before).includes('Open Sans'), { message: 'the visible rows asked for' });
    await app.sendKeys(await app.find('.fp-search'), 'play');
    await waitFor(async () => JSON.stringify(await app.execute(() => [...document.querySelectorAll('.fp-row')].map((r) => r.dataset.family))) === '["Playfair Display","Major Mono Display","Big Shoulders Display"]', {
      message: 'the matching rows',
    });
    await clickCss(app, '.fp-row[data-family="Playfair Display"]');
    await clickCss(app, 'select[title="Font size"] option[value="24px"]');
    await clickCss(app, 'button[title="Bold (Ctrl+B)"]');
    // The system colour chooser is not ours to drive: the input is given its value as the chooser would.
    await app.execute(() => {
      const input = document.querySelector('.toolbar input[type="color"]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, '#ff3217');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await clickCss(app, 'button[aria-label="Highlight #fff3b0"]');
    await clickCss(app, 'button[title="Align centre"]');

    await waitFor(async () => (await readDoc(file)).body === BODY, { timeout: 20_000, message: 'the formatted body on disk' }).catch(async (err) =>
      assert.equal((await readDoc(file)).body, BODY, err.message),
    );
    assert.deepEqual(
      await app.execute(() => [...document.querySelectorAll('.toolbar .tb-btn.is-active')].map((b) => b.title)),
      ['Bold (Ctrl+B)', 'Align centre'],
    );
    // The selection survived every control.
    assert.equal(await app.execute(() => { const s = document.querySelector('.editor .ProseMirror').editor.state.selection; return s.to - s.from; }), 4);
  });

  it('shows the family on the picker for that word after reopening', async () => {
    await app.execute(() => document.querySelector('.editor .ed-icon[title="Back"]').click());
    await waitFor(() => app.execute(() => !document.querySelector('.editor') && !!document.querySelector('.app-home')), { message: 'the Lettra home' });
    await app.execute(() => [...document.querySelectorAll('.app-home .doc .dt')].find((e) => e.textContent.trim() === 'Fonts').click());
    await waitFor(async () => (await app.execute(() => document.querySelector('.editor .ProseMirror')?.editor?.getHTML())) === BODY, { message: 'the reopened body' });
    await selectWord(app, 'word');
    await waitFor(async () => (await app.execute(() => document.querySelector('.toolbar .fp-anchor-fam')?.textContent)) === 'Playfair Display', {
      message: 'the family on the picker',
    });
  });

  it('asked the service once per page for a family, never for rows that were not shown', async () => {
    const families = app.fonts.familiesRequested();
    // Every page asks for the start-up five once; only this page showed the picker.
    const pages = count(families, 'Inter');
    assert.ok(pages >= 1);
    for (const family of ['Roboto', 'Lora', 'Playfair Display', 'JetBrains Mono']) assert.equal(count(families, family), pages, family);
    assert.equal(count(families, 'Open Sans'), 1);
    for (const family of NEVER_SHOWN) assert.equal(count(families, family), 0, family);
    // Each family the picker showed (at opening, then for "p", "pl", "pla", "play") once.
    const pickerOnly = families.filter((f) => !['Inter', 'Roboto', 'Lora', 'Playfair Display', 'JetBrains Mono'].includes(f));
    assert.equal(new Set(pickerOnly).size, pickerOnly.length, pickerOnly.join(', '));
  });

  it('asks for the families a reopened document uses as it opens, once each', async () => {
    await app.execute(() => document.querySelector('.editor .ed-icon[title="Back"]').click());
    await waitFor(() => app.execute(() => !document.querySelector('.editor') && !!document.querySelector('.app-home')), { message: 'the Lettra home' });
    assert.equal(count(app.fonts.familiesRequested(), 'Tangerine'), 0);
    await app.execute(() => [...document.querySelectorAll('.app-home .doc .dt')].find((e) => e.textContent.trim() === 'Script').click());
    await waitFor(() => ['Tangerine', 'Special Elite'].every((f) => app.fonts.familiesRequested().includes(f)), {
      message: 'the document\'s families asked for',
    });
    assert.equal(await app.execute(() => !!document.querySelector('.fp-pop')), false, 'no font picker shown');
    assert.deepEqual(
      await app.execute(() => ['gf-Tangerine', 'gf-Special-Elite'].map((id) => document.getElementById(id)?.getAttribute('href') ?? null)),
      [
        `${app.fonts.url}/css2?family=Tangerine:wght@400;500;600;700&display=swap`,
        `${app.fonts.url}/css2?family=Special+Elite:wght@400;500;600;700&display=swap`,
      ],
    );
    const families = app.fonts.familiesRequested();
    assert.deepEqual([count(families, 'Tangerine'), count(families, 'Special Elite')], [1, 1]);
  });
});
