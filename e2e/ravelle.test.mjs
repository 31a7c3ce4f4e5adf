// Ravelle in the real executable, as a new user meets it: a new deck from a preset
// of the Ravelle home, saved through "Save to…"; a slide and a text box added, the
// box retyped with real keys and dragged with the real pointer, a shape resized by
// its handle, speaker notes typed; the file holds the deck as the pointer left it,
// written once after the drag; reopened from the recents, the rail shows the slides.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';
import { clickText, countWrites, quickDrag, readDoc, screenPoint, status, waitForStatus, writes } from './ravelle-pages.mjs';

const stageEl = '.sl-stage .sl-canvas';
const rail = (app) =>
  app.execute(() =>
    [...document.querySelectorAll('.sl-rail .sl-thumb')].map((t) => ({
      n: t.querySelector('.sl-thumb-n').textContent,
      texts: [...t.querySelectorAll('.sl-el')].map((e) => e.textContent),
      shapes: t.querySelectorAll('.sl-el-wrap svg').length,
    })),
  );

describe('Ravelle decks', () => {
  let app;
  let profile;
  let target;
  before(async () => {
    profile = await makeProfile();
    target = path.join(profile.documents, 'Pelmora Marlune', 'Deck.wypres');
    await saveSettings(profile, { onboarded: true });
    app = await startApp({ args: ['--app=ravelle'], profile });
    await app.switchTo('wyr-ravelle', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('makes a new deck from a preset and saves it where the dialog says', async () => {
    await clickText(app, '.app-home button', '+ New presentation');
    await clickText(app, '.modal .preset .pt', 'Sermon');
    await waitFor(() => app.execute(() => !!document.querySelector('.sl-editor .sl-stage .sl-canvas')), {
      timeout: 30_000,
      message: 'the editor',
    });
    assert.equal(await status(app), 'Saves to your computer — pick a location');
    await app.invoke('plugin:test|shown_dialogs', {});
    assert.deepEqual(await app.invoke('plugin:test|answer_dialogs', { answers: [target] }), { value: null });
    await clickText(app, '.rb-tab', 'Present');
    await clickText(app, '.rb-body button', 'Save to…');
    await waitForStatus(app, 'Saved · Deck.wypres');
    const { value: shown } = await app.invoke('plugin:test|shown_dialogs', {});
    assert.equal(shown[0].name, 'Untitled presentation.wypres');
    assert.deepEqual(shown[0].filters, [{ name: 'Presentation', patterns: ['*.wypres'] }]);
    const saved = await readDoc(target);
    assert.equal(saved.kind, 'ravelle');
    assert.equal(saved.body.theme, 'stage');
    assert.equal(saved.body.slides.length, 1);
  });

  it('adds a slide after the current one and a text box that takes real keys', async () => {
    await clickText(app, '.sl-stage-tools button', '+ Slide');
    await waitFor(async () => (await app.execute(() => document.querySelector('.sl-counter').textContent)) === 'Slide 1 of 2', {
      message: 'the counter',
    });
    await app.execute(() => document.querySelectorAll('.sl-rail .sl-thumb')[1].click());
    await clickText(app, '.rb-tab', 'Insert');
    await clickText(app, '.rb-body button', 'Text box');
    const box = `${stageEl} .sl-el`;
    await waitFor(() => app.execute((s) => document.querySelector(s)?.textContent === 'Text', box), { message: 'the text box' });

    const point = await screenPoint(app, box);
    await app.x.run('xdotool', 'mousemove', '--sync', String(point.x), String(point.y));
    await app.x.run('xdotool', 'click', '--repeat', '2', '--delay', '80', '1');
    await waitFor(() => app.execute(() => document.activeElement?.classList.contains('sl-el-edit')), {
      message: 'the editing field focused',
    });
    // The typed keys replace the selected text.
    await app.execute(() => document.activeElement.select());
    await app.sendKeys(await app.find('textarea.sl-el-edit'), 'Hello world');
    // A press on the slide's background ends the retyping.
    const corner = await screenPoint(app, stageEl, 0.02, 0.04);
    await app.x.run('xdotool', 'mousemove', '--sync', String(corner.x), String(corner.y));
    await app.x.run('xdotool', 'click', '1');
    await waitFor(() => app.execute((s) => document.querySelector(s)?.textContent === 'Hello world', box), {
      message: 'the typed text on the slide',
    });
    await waitFor(async () => (await readDoc(target)).body.slides[1]?.elements[0]?.text === 'Hello world', {
      timeout: 20_000,
      message: 'the typed text on disk',
    });
    await waitForStatus(app, 'Saved · Deck.wypres');
  });

  it('drags the text box with the pointer and writes the file once, after the drag', async () => {
    await countWrites(app);
    const from = await screenPoint(app, `${stageEl} .sl-el`);
    // 152 px across and 171 px down on the 760 x 427.5 stage: 20 % and 40 % of the slide.
    await quickDrag(app, from, 152, 171);
    await waitFor(async () => (await writes(app)).length > 0, { timeout: 20_000, message: 'a write after the drag' });
    await waitForStatus(app, 'Saved · Deck.wypres');
    const written = await writes(app);
    assert.equal(written.length, 1, `writes: ${written.length}`);
    const el = (await readDoc(target)).body.slides[1].elements[0];
    assert.ok(Math.abs(el.x - 50) < 1e-9 && Math.abs(el.y - 84) < 1e-9, `moved to ${el.x}, ${el.y}`);
    assert.deepEqual(written[0].body.slides[1].elements[0], el);
  });

  it('resizes a new shape by its handle', async () => {
    await clickText(app, '.rb-body button', 'Rectangle');
    await waitFor(() => app.execute((s) => !!document.querySelector(s), `${stageEl} .sl-resize`), { message: 'the handle' });
    const handle = await screenPoint(app, `${stageEl} .sl-resize`);
    // 76 px across is 10 % of the width; 171 px down would be 40 %, more than the 65 % the slide leaves below y 35.
    await quickDrag(app, handle, 76, 200);
    await waitForStatus(app, 'Saved · Deck.wypres');
    const shape = (await readDoc(target)).body.slides[1].elements[1];
    assert.equal(shape.type, 'shape');
    assert.equal(shape.shape, 'rect');
    assert.deepEqual({ x: shape.x, y: shape.y }, { x: 30, y: 35 });
    assert.ok(Math.abs(shape.w - 50) < 1e-9, `w ${shape.w}`);
    assert.ok(Math.abs(shape.h - 65) < 1e-9, `h ${shape.h}`);
  });

  it('keeps speaker notes with their slide and a title', async () => {
    await app.sendKeys(await app.find('.sl-notes'), 'Say hello');
    await app.execute(() => document.querySelector('.rb-title').select());
    await app.sendKeys(await app.find('.rb-title'), 'Deck');
    await waitFor(async () => (await readDoc(target)).title === 'Deck' && (await readDoc(target)).body.slides[1].notes === 'Say hello', {
      timeout: 20_000,
      message: 'the notes and title on disk',
    });
    const saved = await readDoc(target);
    assert.equal(saved.body.slides[0].notes, undefined);
    assert.deepEqual(
      saved.body.slides[1].elements.map((e) => [e.type, e.text]),
      [['text', 'Hello world'], ['shape', '']],
    );
  });

  it('reopens from the recents with the same slides in the rail', async () => {
    const before = await rail(app);
    assert.deepEqual(before.map((t) => t.n), ['1', '2']);
    await app.execute(() => document.querySelector('.sl-editor .rb-back').click());
    // Back saves first: until it is done, a card of this document would only bring this editor forward.
    await waitFor(() => app.execute(() => !document.querySelector('.sl-editor')), { message: 'the editor gone' });
    await clickText(app, '.app-home .doc .dt', 'Deck');
    await waitFor(async () => (await rail(app)).length === 2, { timeout: 30_000, message: 'the reopened rail' });
    assert.deepEqual(await rail(app), before);
    assert.deepEqual((await rail(app))[1], { n: '2', texts: ['Hello world'], shapes: 1 });
  });
});
