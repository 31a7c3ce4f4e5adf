// The bounds a document is opened within, in the real executable: the largest document each
// editor makes opens again whole after a reopen, the edit that would take it past a bound is
// refused with its reason and the file stays as it was, and a file one past a bound that
// another program wrote is refused with its reason and left on disk.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';

const MB = 1024 * 1024;
// As the page's own bounds spell them.
const MAX_DOCUMENT_CHARS = 192 * MB;
const MAX_DECK_ELEMENTS = 6_000;
const MAX_SHEET_ROWS = 1_000_000;
const MAX_SHEET_COLS = 18_278;
const MAX_CELL_CHARS = 1_000_000;
const OPEN_FAILED = "Couldn't open that file as a Marlune document.";
const Refused = {
  rows: 'The sheet already has 1,000,000 rows, the most a sheet can have.',
  cols: 'The sheet already has 18,278 columns (A to ZZZ), the most a sheet can have.',
  elements: 'The slides already hold 6,000 elements, the most a deck can hold and open again.',
};
const TooLarge = {
  file: 'The file is larger than 192 MB.',
  deck: 'Its slides hold more than 6,000 elements.',
  cell: 'It holds a cell longer than 1,000,000 characters.',
};

const readDoc = async (file) => JSON.parse(await readFile(file, 'utf8'));
const docFile = (id, kind, title, body) => ({ id, kind, preset: null, title, updated: 1000, cloud: false, body, meta: {} });

// A profile whose recents list the files given, each written as the app writes it.
async function profileWith(docs) {
  const profile = await makeProfile();
  const folder = path.join(profile.documents, 'Pelmora Marlune');
  await mkdir(folder, { recursive: true });
  const recents = [];
  for (const { name, text, doc } of docs) {
    const file = path.join(folder, name);
    await writeFile(file, text ?? JSON.stringify({ ...doc, path: file }));
    recents.push({ id: doc.id, kind: doc.kind, title: doc.title, updated: doc.updated, path: file, cloud: false });
  }
  await saveSettings(profile, { onboarded: true, recents });
  return { profile, file: (name) => path.join(folder, name) };
}

// window.alert keeps its messages for the test instead of showing a box.
const catchAlerts = (app) =>
  app.execute(() => {
    window.__alerts = [];
    window.alert = (message) => window.__alerts.push(String(message));
  });
const alerts = (app) => app.execute(() => window.__alerts);
// What a wait that ran out saw: the tabs, the surfaces shown, the alerts caught.
const pageState = (app) =>
  app.execute(() => ({
    tabs: [...document.querySelectorAll('.tab')].map((t) => `${t.textContent.trim()}${t.getAttribute('aria-selected') === 'true' ? '*' : ''}`),
    editors: [...document.querySelectorAll('.editor, .sl-editor')].map((e) => `${e.className} ${e.getClientRects().length > 0 ? 'shown' : 'hidden'}`),
    thumbs: document.querySelectorAll('.sl-rail .sl-thumb').length,
    cards: [...document.querySelectorAll('.app-home .doc .dt')].map((e) => e.textContent.trim()),
    alerts: window.__alerts,
  }));
const flushSaves = (app) => app.executeAsync((done) => window.__MARLUNE__.flushSaves().then(() => done(true)));

async function openCard(app, title) {
  await waitFor(
    () =>
      app.execute((t) => {
        const card = [...document.querySelectorAll('.app-home .doc .dt')].find((e) => e.textContent.trim() === t);
        card?.click();
        return !!card;
      }, title),
    { timeout: 60_000, message: `the card "${title}"` },
  );
}

// Back to the home, once the editor has gone: its last save comes first.
async function backHome(app, editor) {
  await app.execute((e) => document.querySelector(`${e} .rb-back, ${e} .ed-icon[title="Back"]`).click(), editor);
  await waitFor(() => app.execute((e) => !document.querySelector(e) && !!document.querySelector('.app-home .doc'), editor), {
    timeout: 120_000,
    message: 'the home',
  });
}

async function clickButton(app, scope, label) {
  const clicked = await waitFor(
    () =>
      app.execute(
        (s, l) => {
          // A closed editor may stay in the page, hidden: only the one shown counts.
          const within = [...document.querySelectorAll(s)].find((e) => e.getClientRects().length > 0);
          const b = within && [...within.querySelectorAll('button')].find((e) => e.textContent.trim() === l);
          b?.click();
          return !!b;
        },
        scope,
        label,
      ),
    { timeout: 30_000, message: `the button "${label}"` },
  );
  assert.ok(clicked);
}

async function expectAlert(app, message) {
  await waitFor(async () => (await alerts(app)).length > 0, { timeout: 120_000, message: `the alert "${message}"` });
  assert.deepEqual(await alerts(app), [message]);
  await app.execute(() => (window.__alerts = []));
}

// A file one past a bound, from another program: refused with its reason, its card kept, the
// file as it was.
async function refusedFromHome(app, title, file, reason) {
  const before = await stat(file);
  await catchAlerts(app);
  await openCard(app, title);
  await expectAlert(app, `${OPEN_FAILED} ${reason}`);
  const now = await stat(file);
  assert.deepEqual([now.size, now.mtimeMs], [before.size, before.mtimeMs]);
}

describe('a Lettra document of photos', () => {
  // Thirteen 10 MB photos and a page of text, as Insert › Image leaves them: one more is
  // refused at the insert (the unit tests of the Insert menu hold that).
  const PHOTO = `<p><img src="data:image/jpeg;base64,${'A'.repeat(Math.ceil((10 * MB * 4) / 3))}"></p>`;
  const BODY = `<p>${'The harbour letter waited eleven years. '.repeat(100)}</p>${PHOTO.repeat(13)}`;
  let app;
  let world;
  before(async () => {
    world = await profileWith([
      { name: 'Photos.wydoc', doc: docFile('dphotos01', 'lettra', 'Photos', BODY) },
      { name: 'Other.wydoc', doc: docFile('dother001', 'lettra', 'Other', ''), text: `{"id":"dother001","kind":"lettra","title":"Other","body":"${'a'.repeat(MAX_DOCUMENT_CHARS)}"}` },
    ]);
    app = await startApp({ args: ['--app=lettra'], profile: world.profile });
    await app.switchTo('wyr-lettra', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await world?.profile.remove();
  });

  const images = () => app.execute(() => document.querySelectorAll('.editor .ProseMirror img').length);

  it('opens again whole after its save and a reopen', async () => {
    const file = world.file('Photos.wydoc');
    await openCard(app, 'Photos');
    await waitFor(async () => (await images()) === 13, { timeout: 120_000, message: 'thirteen photos' });
    // The rewrite at opening first; then the edit and the save asked for in one task.
    await waitFor(() => app.execute(() => document.querySelector('.ed-stat-status')?.textContent === 'Saved · Photos.wydoc'), {
      timeout: 120_000,
      message: 'the save at opening',
    });
    await app.executeAsync((done) => {
      document.querySelector('.editor .ProseMirror').editor.commands.insertContentAt(1, 'Edited ');
      window.__MARLUNE__.flushSaves().then(() => done(true));
    });
    const saved = (await readDoc(file)).body;
    assert.ok(saved.startsWith('<p>Edited The harbour'), saved.slice(0, 40));
    assert.equal(saved.match(/<img /g).length, 13);
    await backHome(app, '.editor');
    await openCard(app, 'Photos');
    await waitFor(async () => (await images()) === 13, { timeout: 120_000, message: 'thirteen photos after the reopen' });
    assert.equal(await app.execute(() => document.querySelector('.editor .ProseMirror').editor.getHTML().length), saved.length);
    await backHome(app, '.editor');
  });

  it('refuses a file past the bound that another program wrote', async () => {
    await refusedFromHome(app, 'Other', world.file('Other.wydoc'), TooLarge.file);
  });
});

describe('a Tallix sheet at its last row and column', () => {
  const sheet = (cols, rows, cells) => ({ cols, rows, colWidths: Array(cols).fill(116), rowHeights: Array(rows).fill(30), cells });
  let app;
  let world;
  before(async () => {
    world = await profileWith([
      // One row short of the last, eleven columns: a grid of more than ten million cells.
      { name: 'Tall.wysheet', doc: docFile('stall0001', 'tallix', 'Tall', sheet(11, MAX_SHEET_ROWS - 1, { A1: 'first', K999999: 'last' })) },
      { name: 'Wide.wysheet', doc: docFile('swide0001', 'tallix', 'Wide', sheet(MAX_SHEET_COLS, 2, { A1: 'first' })) },
      { name: 'Cell.wysheet', doc: docFile('scell0001', 'tallix', 'Cell', sheet(1, 1, { A1: 'c'.repeat(MAX_CELL_CHARS + 1) })) },
    ]);
    app = await startApp({ args: ['--app=tallix'], profile: world.profile });
    await app.switchTo('wyr-tallix', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await world?.profile.remove();
  });

  const back = () => backHome(app, '.sheet-editor');
  const shownA1 = () => app.execute(() => document.querySelector('.dg-cell[data-key="A1"] .dg-val')?.textContent ?? null);

  it('takes its millionth row, opens again whole, and refuses a row more with its reason', async () => {
    const file = world.file('Tall.wysheet');
    await openCard(app, 'Tall');
    await waitFor(async () => (await shownA1()) === 'first', { timeout: 60_000, message: 'the grid' });
    await catchAlerts(app);
    await clickButton(app, '.sheet-editor [role="tablist"]', 'Insert');
    await clickButton(app, '.sheet-editor', 'Row');
    await flushSaves(app);
    const grown = await readDoc(file);
    assert.deepEqual([grown.body.rows, grown.body.rowHeights.length, grown.body.cells.K999999], [MAX_SHEET_ROWS, MAX_SHEET_ROWS, 'last']);
    await back();
    await openCard(app, 'Tall');
    await waitFor(async () => (await shownA1()) === 'first', { timeout: 60_000, message: 'the grid after the reopen' });
    const saved = await readDoc(file);
    for (const label of ['Row', 'Row above']) {
      await clickButton(app, '.sheet-editor [role="tablist"]', 'Insert');
      await clickButton(app, '.sheet-editor', label);
      await expectAlert(app, Refused.rows);
    }
    await flushSaves(app);
    assert.deepEqual((await readDoc(file)).body, saved.body);
    await back();
  });

  it('refuses a column past ZZZ with its reason', async () => {
    const file = world.file('Wide.wysheet');
    await openCard(app, 'Wide');
    await waitFor(async () => (await shownA1()) === 'first', { timeout: 60_000, message: 'the grid' });
    const saved = await readDoc(file);
    await catchAlerts(app);
    for (const label of ['Column', 'Col left']) {
      await clickButton(app, '.sheet-editor [role="tablist"]', 'Insert');
      await clickButton(app, '.sheet-editor', label);
      await expectAlert(app, Refused.cols);
    }
    await flushSaves(app);
    assert.deepEqual((await readDoc(file)).body, saved.body);
    await back();
  });

  it('refuses a cell past the bound that another program wrote', async () => {
    await refusedFromHome(app, 'Cell', world.file('Cell.wysheet'), TooLarge.cell);
  });
});

describe('a Ravelle deck of 300 slides', () => {
  const element = (s, i) => ({ id: `e${s}_${i}`, type: 'text', x: 10, y: 10 + i, w: 40, text: `${s}.${i}`, size: 12, weight: 400, color: '', align: 'left' });
  const deck = (elements) => ({
    theme: 'stage',
    font: 'Inter',
    slides: Array.from({ length: Math.ceil(elements / 20) }, (_, s) => ({
      id: `s${s}`,
      bg: '#ffffff',
      elements: Array.from({ length: Math.min(20, elements - s * 20) }, (_, i) => element(s, i)),
    })),
  });
  const count = (doc) => doc.body.slides.reduce((n, s) => n + s.elements.length, 0);
  let app;
  let world;
  before(async () => {
    world = await profileWith([
      { name: 'Deck.wyslides', doc: docFile('ddeck0001', 'ravelle', 'Deck', deck(MAX_DECK_ELEMENTS - 1)) },
      { name: 'Over.wyslides', doc: docFile('dover0001', 'ravelle', 'Over', deck(MAX_DECK_ELEMENTS + 1)) },
    ]);
    app = await startApp({ args: ['--app=ravelle'], profile: world.profile });
    await app.switchTo('wyr-ravelle', { timeout: 60_000 });
  });
  after(async () => {
    await app?.stop();
    await world?.profile.remove();
  });

  const thumbs = () => app.execute(() => document.querySelectorAll('.sl-rail .sl-thumb').length);

  it('takes its 6,000th element, opens again whole, and refuses one more with its reason', async () => {
    const file = world.file('Deck.wyslides');
    await openCard(app, 'Deck');
    await waitFor(async () => (await thumbs()) === 300, { timeout: 60_000, message: 'the rail' });
    // The last slide, one element short of 20.
    await app.execute(() => [...document.querySelectorAll('.sl-rail .sl-thumb')].at(-1).click());
    await catchAlerts(app);
    await clickButton(app, '.sl-editor [role="tablist"]', 'Insert');
    await clickButton(app, '.sl-editor', 'Text box');
    await flushSaves(app);
    assert.equal(count(await readDoc(file)), MAX_DECK_ELEMENTS);
    assert.deepEqual(await alerts(app), []);

    await backHome(app, '.sl-editor');
    await openCard(app, 'Deck');
    await waitFor(async () => (await thumbs()) === 300, { timeout: 60_000, message: 'the rail after the reopen' }).catch(async (err) => {
      throw new Error(`${err.message}: ${JSON.stringify(await pageState(app))}`);
    });
    const saved = await readDoc(file);
    for (const label of ['Text box', 'Rectangle']) {
      await clickButton(app, '.sl-editor [role="tablist"]', 'Insert');
      await clickButton(app, '.sl-editor', label);
      await expectAlert(app, Refused.elements);
    }
    await clickButton(app, '.sl-editor [role="tablist"]', 'Home');
    await clickButton(app, '.sl-editor', 'Duplicate');
    await expectAlert(app, Refused.elements);
    await flushSaves(app);
    assert.deepEqual((await readDoc(file)).body, saved.body);
    assert.equal(await thumbs(), 300);
    await backHome(app, '.sl-editor');
  });

  it('refuses a deck past the bound that another program wrote', async () => {
    await refusedFromHome(app, 'Over', world.file('Over.wyslides'), TooLarge.deck);
  });
});
