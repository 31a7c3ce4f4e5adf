// The presentation ribbon and the presenter in the real executable: the outline
// export through the save dialog, formatting a text box from the Home tab and a
// family from the font picker, a new slide with a text box and a filled shape, a
// slide background and a theme; presenting with real keys; and a presenter left
// open in one tab while keys typed in another tab's document reach only that one.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings, tabStrip } from './pages.mjs';
import { clickText, ravelleWindow, readDoc, screenPoint, status } from './ravelle-pages.mjs';

const text = (id, t, over = {}) => ({ id, type: 'text', x: 10, y: 20, w: 50, text: t, size: 40, weight: 400, color: '', align: 'left', ...over });
const DECK = {
  theme: 'clean',
  font: '-apple-system, "Segoe UI", system-ui, sans-serif',
  slides: [
    { id: 'sp1', bg: '#ffffff', elements: [text('ew1', 'Welcome')], notes: 'Hello notes' },
    { id: 'sp2', bg: '#ffffff', elements: [text('ew2', 'Second')] },
    { id: 'sp3', bg: '#ffffff', elements: [text('ew3', 'Third')] },
  ],
};

/** Real key presses through the X server into the Ravelle window. */
async function press(app, ...keys) {
  const win = await ravelleWindow(app);
  await app.x.run('xdotool', 'windowactivate', '--sync', win.id).catch(() => undefined);
  await app.x.run('xdotool', 'windowfocus', '--sync', win.id).catch(() => undefined);
  for (const k of keys) await app.x.run('xdotool', 'key', k);
}

const ribbonTab = (app, name) => clickText(app, '.rb-tab', name);
const clickCss = (app, css) =>
  waitFor(() => app.execute((s) => {
    const el = document.querySelector(s);
    el?.click();
    return !!el;
  }, css), { message: css });
const counter = (app) => app.execute(() => document.querySelector('.sl-present-count')?.textContent ?? null);
const waitForCount = (app, want) =>
  waitFor(async () => (await counter(app)) === want, { timeout: 15_000, message: `the presenter at ${want}` }).catch(async (err) =>
    assert.equal(await counter(app), want, err.message),
  );

describe('the presentation ribbon and presenter', () => {
  let app;
  let profile;
  let deckFile;
  let letterFile;
  let product;
  before(async () => {
    profile = await makeProfile();
    product = path.join(profile.documents, 'Pelmora Marlune');
    await mkdir(product, { recursive: true });
    deckFile = path.join(product, 'Plan deck.wypres');
    letterFile = path.join(product, 'Letter.wydoc');
    const deck = { id: 'ddeck0001', kind: 'ravelle', preset: 'presentation', title: 'Plan deck', updated: 1000, path: deckFile, cloud: false, body: DECK };
    const letter = { id: 'dletter01', kind: 'lettra', preset: 'document', title: 'Letter', updated: 900, path: letterFile, cloud: false, body: '<p>Start</p>', meta: {} };
    await writeFile(deckFile, JSON.stringify(deck));
    await writeFile(letterFile, JSON.stringify(letter));
    const entry = (d) => ({ id: d.id, kind: d.kind, title: d.title, updated: d.updated, path: d.path, cloud: false });
    await saveSettings(profile, { onboarded: true, recents: [entry(deck), entry(letter)] });
    app = await startApp({ args: ['--app=ravelle'], profile });
    await app.switchTo('wyr-ravelle', { timeout: 60_000 });
    await clickText(app, '.app-home .doc .dt', 'Plan deck');
    await waitFor(() => app.execute(() => !!document.querySelector('.sl-stage .sl-canvas')), { timeout: 30_000, message: 'the editor' });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('exports the outline text where the dialog says', async () => {
    const target = path.join(product, 'outline.txt');
    await app.invoke('plugin:test|shown_dialogs', {});
    await app.invoke('plugin:test|answer_dialogs', { answers: [target] });
    await ribbonTab(app, 'Present');
    await clickText(app, '.rb-body button', 'Export outline (.txt)');
    const outline = await waitFor(() => readFile(target, 'utf8'), { timeout: 15_000, message: 'the outline file' });
    assert.equal(outline, '# Slide 1\nWelcome\n\n# Slide 2\nSecond\n\n# Slide 3\nThird\n');
    const { value: shown } = await app.invoke('plugin:test|shown_dialogs', {});
    assert.equal(shown[0].name, 'Plan deck.txt');
    assert.deepEqual(shown[0].filters, [{ name: 'Text', patterns: ['*.txt'] }]);
  });

  it('formats the selected text box from the Home tab and the font picker', async () => {
    const point = await screenPoint(app, '.sl-stage .sl-canvas .sl-el');
    await app.x.run('xdotool', 'mousemove', '--sync', String(point.x), String(point.y), 'click', '1');
    await waitFor(() => app.execute(() => !!document.querySelector('.sl-stage .sl-el.is-sel')), { message: 'the selection' });
    await ribbonTab(app, 'Home');
    await waitFor(() => app.execute(() => !document.querySelector('[role="group"][aria-label="Format"]').classList.contains('is-disabled')), {
      message: 'the Format group enabled',
    });
    for (const title of ['Bold', 'Align centre', 'Bigger text']) await clickCss(app, `.rb-body button[title="${title}"]`);
    await clickCss(app, '.rb-body .fp-anchor');
    await clickCss(app, '.fp-row[data-family="Lora"]');
    await waitFor(
      async () => {
        const el = (await readDoc(deckFile)).body.slides[0].elements[0];
        return el.weight === 700 && el.align === 'center' && el.size === 44 && el.font === 'Lora';
      },
      { timeout: 20_000, message: 'bold, centred, 44 and Lora on disk' },
    );
    assert.equal(await app.execute(() => document.querySelector('.sl-stage .sl-el').style.fontFamily), "Lora, sans-serif");
  });

  it('adds a slide with a text box and a filled shape, sets its background and the theme', async () => {
    await clickText(app, '.rb-body button', 'New');
    await app.execute(() => document.querySelectorAll('.sl-rail .sl-thumb')[1].click());
    await ribbonTab(app, 'Insert');
    await clickText(app, '.rb-body button', 'Text box');
    await clickText(app, '.rb-body button', 'Rectangle');
    await clickCss(app, '[role="group"][aria-label="Slide background"] button[title="#fff3e0"]');
    await ribbonTab(app, 'Home');
    await clickCss(app, '[role="group"][aria-label="Shape fill"] button[title="#0071e3"]');
    await ribbonTab(app, 'Design');
    await clickText(app, '.rb-theme', 'Paper');
    await waitFor(async () => (await readDoc(deckFile)).body.theme === 'paper', { timeout: 20_000, message: 'the theme on disk' });
    const { body } = await readDoc(deckFile);
    assert.equal(body.font, '"Iowan Old Style", Georgia, serif');
    assert.equal(body.slides.length, 4);
    const added = body.slides[1];
    assert.equal(added.bg, '#fff3e0');
    assert.deepEqual(added.elements.map((e) => [e.type, e.text, e.fill ?? null]), [['text', 'Text', null], ['shape', '', '#0071e340']]);
    assert.deepEqual(body.slides.map((s) => s.bg), ['#ffffff', '#fff3e0', '#ffffff', '#ffffff']);
  });

  it('presents from the current slide; Space and the arrows move, Escape closes', async () => {
    await waitFor(async () => (await status(app))?.startsWith('Saved'), { timeout: 20_000, message: 'the deck saved' });
    const before = (await readDoc(deckFile)).updated;
    await ribbonTab(app, 'Present');
    await clickText(app, '.rb-body button', 'Start from current slide');
    await waitForCount(app, '2 / 4');
    await press(app, 'space');
    await waitForCount(app, '3 / 4');
    await press(app, 'Right', 'Right');
    await waitForCount(app, '4 / 4');
    await press(app, 'Left');
    await waitForCount(app, '3 / 4');
    await press(app, 'Escape');
    await waitFor(async () => (await counter(app)) === null, { message: 'the presenter closed' });
    assert.equal(await app.execute(() => document.querySelector('.sl-counter').textContent), 'Slide 2 of 4');
    // Presenting is no edit: nothing was typed into the deck.
    assert.equal(await status(app), `Saved · Plan deck.wypres`);
    assert.equal((await readDoc(deckFile)).updated, before);
  });

  it('leaves the keys to the tab in front while a presentation is open in another', async () => {
    await clickCss(app, '.tab-new');
    await clickText(app, '.office-home .oh-recent .oh-rt', 'Letter');
    await waitFor(() => app.execute(() => !!document.querySelector('.editor .ProseMirror')), { timeout: 30_000, message: 'the Lettra editor' });
    await app.execute(() => [...document.querySelectorAll('.tab')].find((t) => t.textContent.includes('Plan deck')).click());
    await clickText(app, '.rb-body button', 'Start from current slide');
    await waitForCount(app, '2 / 4');
    // The strip reads Ravelle, Plan deck, Home, Letter: two steps right reach the letter.
    await press(app, 'ctrl+Tab', 'ctrl+Tab');
    await waitFor(async () => (await tabStrip(app)).some((t) => t === 'Letter*'), { message: 'the Lettra tab in front' }).catch(async (err) => {
      assert.fail(`${err.message}: ${JSON.stringify(await tabStrip(app))}`);
    });
    await app.execute(() => document.querySelector('.ProseMirror').editor.commands.focus('end'));
    await press(app, 'space', 'o', 'k', 'Right', 'Left', 'Escape');
    await waitFor(
      () => app.execute(() => document.querySelector('.ProseMirror').editor.getHTML() === '<p>Start ok</p>'),
      { timeout: 15_000, message: 'the keys in the Lettra document' },
    );
    await app.execute(() => [...document.querySelectorAll('.tab')].find((t) => t.textContent.includes('Plan deck')).click());
    await waitForCount(app, '2 / 4');
    await press(app, 'Escape');
    await waitFor(async () => (await counter(app)) === null, { message: 'the presenter closed' });
  });
});
