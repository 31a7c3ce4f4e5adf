// Ravelle, Tallix and Hollin in the real executable at a 1000 px wide window and at the default
// 1200 x 780, in the light and the dark theme: every control of the ribbons (Ravelle's with and
// without a selected shape, each tab of both) and of Hollin's header and side bar is the element
// at its own centre once what a user can scroll is scrolled, is whole, and can be read. Then
// what moves and what must not: the slide stays put under a press that selects a shape, the
// ribbon body keeps one height on every tab, a drag past the slide selects no page text, the
// handle of a shape at the slide's corner is whole and resizes it, the grid has the keys when a
// sheet opens and keeps the active cell in view, and a row grip takes the pointer along its
// whole height.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';
import { clickText, readDoc } from './ravelle-pages.mjs';
import { assertReachable, contrastOf, pageColour, paragraphLayout, pointOf, resizeWindow, screenColours, setTheme } from './reach-pages.mjs';

const SIZES = [1000, 1200];
const THEMES = ['light', 'dark'];
const RIBBON_SCOPES = ['.rb-shell'];

const entry = (d) => ({ id: d.id, kind: d.kind, title: d.title, updated: d.updated, path: d.path, cloud: false });

// Makes DejaVu Sans, wider than Noto Sans, the page's sans-serif: the profile's own fontconfig
// turns the Noto text families away, as on a machine that has only the base fonts.
const WIDE_FONT = `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><selectfont><rejectfont>
  <pattern><patelt name="family"><string>Noto Sans</string></patelt></pattern>
  <pattern><patelt name="family"><string>Noto Sans Display</string></patelt></pattern>
  <pattern><patelt name="family"><string>Noto Serif</string></patelt></pattern>
</rejectfont></selectfont></fontconfig>
`;

async function openApp(kind, docs, { wideFont = false } = {}) {
  const profile = await makeProfile();
  if (wideFont) {
    await mkdir(path.join(profile.config, 'fontconfig'), { recursive: true });
    await writeFile(path.join(profile.config, 'fontconfig', 'fonts.conf'), WIDE_FONT);
  }
  const product = path.join(profile.documents, 'Pelmora Marlune');
  await mkdir(product, { recursive: true });
  for (const doc of docs) {
    doc.path = path.join(product, doc.file);
    await writeFile(doc.path, JSON.stringify({ ...doc, file: undefined }));
  }
  await saveSettings(profile, { onboarded: true, recents: docs.map(entry) });
  const app = await startApp({ args: [`--app=${kind}`], profile });
  await app.switchTo(`wyr-${kind}`, { timeout: 60_000 });
  return { app, profile };
}

const shape = (id, x, y, w, h, colour) => ({
  id, type: 'shape', shape: 'rect', x, y, w, h, fill: `${colour}40`, stroke: colour, strokeWidth: 3, text: '', size: 0, weight: 400, color: '', align: 'left',
});

describe('Ravelle: the ribbon within reach, a slide that stays put', () => {
  const label = 'wyr-ravelle';
  let app;
  let profile;
  const deck = {
    id: 'dreach001', kind: 'ravelle', preset: 'presentation', title: 'Reach', updated: 1000, file: 'Reach.wypres', cloud: false,
    body: {
      theme: 'clean',
      font: 'system-ui',
      slides: [{
        id: 'sr1',
        bg: '#ffffff',
        elements: [
          { id: 'et1', type: 'text', x: 10, y: 10, w: 40, text: 'Drag me', size: 40, weight: 400, color: '#16161a', align: 'left' },
          shape('er1', 10, 50, 20, 20, '#ff3217'),
          shape('er2', 80, 75, 20, 25, '#0071e3'),
          { id: 'et2', type: 'text', x: 42, y: 84, w: 24, text: 'No colour of its own', size: 20, weight: 400, color: '', align: 'left' },
          { id: 'et3', type: 'text', x: 70, y: 6, w: 25, text: 'שלום Ravelle', size: 20, weight: 400, color: '#16161a', align: 'left' },
        ],
      }],
    },
  };
  before(async () => {
    ({ app, profile } = await openApp('ravelle', [deck]));
    await clickText(app, '.app-home .doc .dt', 'Reach');
    await waitFor(() => app.execute(() => !!document.querySelector('.sl-stage .sl-canvas')), { timeout: 30_000, message: 'the editor' });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  const stage = '.sl-stage .sl-canvas';
  const slideBox = () => app.execute((s) => document.querySelector(s).getBoundingClientRect().toJSON(), stage);
  const selected = () => app.execute(() => document.querySelector('.sl-stage .is-sel')?.className ?? null);
  /** A real press and release at a point of the slide, in fractions of its box; `held` runs before the release. */
  async function pressOnSlide(fx, fy, held = async () => undefined) {
    const p = await pointOf(app, label, stage, fx, fy);
    await app.x.run('xdotool', 'mousemove', '--sync', String(p.x), String(p.y), 'mousedown', '1');
    try {
      return await held();
    } finally {
      await app.x.run('xdotool', 'mouseup', '1');
    }
  }
  const shapeGroups = () =>
    waitFor(() => app.execute(() => !!document.querySelector('.rb-group[aria-label="Stroke"]')), { message: 'the shape groups' });
  const tab = (name) => clickText(app, '.rb-tab', name);

  for (const width of SIZES) {
    for (const theme of THEMES) {
      it(`at ${width} px, ${theme}: every ribbon control on every tab, with and without a selected shape`, async () => {
        await resizeWindow(app, label, width);
        await setTheme(app, theme);
        await tab('Home');
        await pressOnSlide(0.6, 0.3); // the background: nothing selected
        await waitFor(async () => (await selected()) === null, { message: 'no selection' });
        for (const name of ['Home', 'Insert', 'Design', 'View', 'Present']) {
          await tab(name);
          await assertReachable(app, RIBBON_SCOPES, `${name}, ${width} px, ${theme}`);
        }
        await tab('Insert');
        await clickText(app, '.rb-body .rb-link', 'Custom…');
        await assertReachable(app, RIBBON_SCOPES, `Insert with the custom colour, ${width} px, ${theme}`);
        await clickText(app, '.rb-body .rb-link', 'Hide custom');
        await tab('Home');
        await pressOnSlide(0.2, 0.6); // the first shape
        await shapeGroups();
        await assertReachable(app, RIBBON_SCOPES, `Home with a shape, ${width} px, ${theme}`);
      });
    }

    it(`at ${width} px the slide does not move when a press selects a shape or the background`, async () => {
      await resizeWindow(app, label, width);
      await tab('Home');
      await pressOnSlide(0.6, 0.3);
      await waitFor(async () => (await selected()) === null, { message: 'no selection' });
      const before = await slideBox();
      const during = await pressOnSlide(0.2, 0.6, async () => {
        await shapeGroups();
        return slideBox();
      });
      assert.deepEqual(during, before, 'under the press');
      assert.deepEqual(await slideBox(), before, 'with the shape selected');
      await pressOnSlide(0.6, 0.3);
      await waitFor(async () => (await selected()) === null, { message: 'no selection again' });
      assert.deepEqual(await slideBox(), before, 'with nothing selected again');
    });
  }

  for (const theme of THEMES) {
    it(`${theme}: a text box without a colour reads on its slide's white, and the stored deck keeps it colourless`, async () => {
      await setTheme(app, theme);
      const [ink, ground] = await app.execute((s) => {
        const box = [...document.querySelectorAll(`${s} .sl-el`)].find((e) => e.textContent === 'No colour of its own');
        return [getComputedStyle(box).color, getComputedStyle(document.querySelector(s)).backgroundColor];
      }, stage);
      const rgb = (css) => {
        const [r, g, b] = css.match(/[\d.]+/g).map(Number);
        return { r, g, b };
      };
      const ratio = contrastOf(rgb(ink), rgb(ground));
      assert.ok(ratio >= 4.5, `${theme}: ${ink} on ${ground}, ${ratio.toFixed(2)}:1`);
      const stored = (await readDoc(deck.path)).body.slides[0].elements.find((e) => e.id === 'et2');
      assert.equal(stored.color, '');
    });
  }

  it('a text box in a right-to-left script runs from the right within its own alignment', async () => {
    const layout = await app.execute(paragraphLayout, `${stage} .sl-el`);
    assert.deepEqual(
      layout.filter((l) => ['Drag me', 'שלום Ravelle'].includes(l.text)),
      [{ text: 'Drag me', side: 'left', rightToLeft: false }, { text: 'שלום Ravelle', side: 'left', rightToLeft: true }],
    );
  });

  for (const width of SIZES) {
    for (const theme of THEMES) {
      it(`at ${width} px, ${theme}: the Home body shades the edge its hidden groups lie past`, async () => {
        await resizeWindow(app, label, width);
        await setTheme(app, theme);
        await tab('Home');
        // The shape may still be selected, with the pointer resting on it (a move there would not come).
        if ((await selected()) === null) await pressOnSlide(0.2, 0.6);
        await shapeGroups();
        const surface = await pageColour(app, 'var(--surface)');
        // The body's upper padding at its left and right edges: nothing of the groups is drawn there.
        const edges = (to) =>
          app.execute((end) => {
            const body = document.querySelector('.rb-body');
            body.scrollLeft = end ? body.scrollWidth : 0;
            const r = body.getBoundingClientRect();
            return {
              hidden: body.scrollWidth - body.clientWidth,
              left: { left: r.left, top: r.top + 3, width: 3, height: 6 },
              right: { left: r.left + body.clientWidth - 3, top: r.top + 3, width: 3, height: 6 },
            };
          }, to);
        const shade = async (box) => Math.min(...(await screenColours(app, label, box)).map((p) => contrastOf(p, surface)));
        const expect = async (end, want) => {
          const e = await edges(end);
          assert.ok(e.hidden > 0, `${e.hidden} px past the edge`);
          const seen = async () => ({ left: (await shade(e.left)) >= 1.3, right: (await shade(e.right)) >= 1.3 });
          await waitFor(async () => JSON.stringify(await seen()) === JSON.stringify(want), { timeout: 10_000, message: 'the edges' }).catch(
            async () => assert.deepEqual(await seen(), want, `${end ? 'scrolled to the end' : 'at the start'}: which edges are shaded`),
          );
        };
        await expect(false, { left: false, right: true });
        await expect(true, { left: true, right: false });
        await edges(false);
      });
    }
  }

  it('a text box dragged past the slide over the ribbon selects no text of the page', async () => {
    await resizeWindow(app, label, 1200);
    const from = await pointOf(app, label, `${stage} .sl-el`);
    const selection = () => app.execute(() => String(document.getSelection()));
    for (const [target, fx, fy] of [['.rb-tabs', 0.9, 0.5], ['.sl-rail', 0.5, 0.8]]) {
      const to = await pointOf(app, label, target, fx, fy);
      const moves = [];
      for (let i = 1; i <= 10; i++) {
        moves.push('mousemove', String(Math.round(from.x + ((to.x - from.x) * i) / 10)), String(Math.round(from.y + ((to.y - from.y) * i) / 10)), 'sleep', '0.03');
      }
      // No --sync on the first move: the pointer may already rest there, and xdotool would wait for a motion.
      await app.x.run('xdotool', 'mousemove', String(from.x), String(from.y), 'sleep', '0.05', 'mousedown', '1', ...moves);
      // Asked while the button is still down, and again once it is up: the status line
      // redraws as the move is saved, which would cut a selection short.
      const held = await selection();
      await app.x.run('xdotool', 'mouseup', '1');
      assert.deepEqual([held, await selection()], ['', ''], `dragged over ${target}`);
      // Back onto the slide for the next drag, taken by its left end: the rest may stick out past the slide.
      const box = await pointOf(app, label, `${stage} .sl-el`, 0.05, 0.5);
      const back = await pointOf(app, label, stage, 0.3, 0.3);
      await app.x.drag(box.x, box.y, back.x, back.y);
      await waitFor(() => app.execute((s) => {
        const [box, slide] = [document.querySelector(`${s} .sl-el`), document.querySelector(s)].map((e) => e.getBoundingClientRect());
        return box.top > slide.top + slide.height * 0.2 && box.left < slide.left + slide.width * 0.5;
      }, stage), { message: 'the box back on the slide' });
      Object.assign(from, await pointOf(app, label, `${stage} .sl-el`, 0.05, 0.5));
    }
    // Selection is the page's own again once the drag is over.
    assert.equal(await app.execute(() => getComputedStyle(document.querySelector('.rb-title')).webkitUserSelect), 'text');
  });

  it('the handle of a shape at the slide’s lower right corner is whole and resizes it', async () => {
    await pressOnSlide(0.9, 0.88); // the second shape, whose corner is the slide's
    await waitFor(() => app.execute((s) => !!document.querySelector(s), `${stage} .sl-resize`), { message: 'the handle' });
    const { handle, slide } = await app.execute((s) => ({
      handle: document.querySelector(`${s} .sl-resize`).getBoundingClientRect().toJSON(),
      slide: document.querySelector(s).getBoundingClientRect().toJSON(),
    }), stage);
    assert.ok(handle.width === 14 && handle.height === 14, `handle ${handle.width} x ${handle.height}`);
    assert.ok(handle.right <= slide.right && handle.bottom <= slide.bottom, `handle ${JSON.stringify(handle)} in ${JSON.stringify(slide)}`);
    assert.ok(handle.right > slide.right - 16 && handle.bottom > slide.bottom - 16, 'at the corner');
    const hit = await app.execute((s) => {
      const r = document.querySelector(`${s} .sl-resize`).getBoundingClientRect();
      return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)?.className;
    }, stage);
    assert.equal(hit, 'sl-resize');
    // 76 px to the left on the 760 px slide is 10 % narrower; 43 px up on 427.5 px is 10.06 % lower.
    const grip = await pointOf(app, label, `${stage} .sl-resize`);
    await app.x.drag(grip.x, grip.y, grip.x - 76, grip.y - 43);
    const el = await waitFor(async () => {
      const e = (await readDoc(deck.path)).body.slides[0].elements[2];
      return e.w < 20 && e;
    }, { timeout: 20_000, message: 'the resized shape on disk' });
    assert.ok(Math.abs(el.w - 10) < 0.2 && Math.abs(el.h - 14.94) < 0.3, `resized to ${el.w} x ${el.h}`);
  });
});

describe('Tallix: the ribbon within reach, one ribbon height, the active cell in view', () => {
  const label = 'wyr-tallix';
  let app;
  let profile;
  const cols = 16;
  const rows = 40;
  const sheet = {
    id: 'dreach002', kind: 'tallix', preset: 'spreadsheet', title: 'Reach', updated: 1000, file: 'Reach.wysheet', cloud: false,
    body: {
      cols, rows,
      cells: { A1: 'Item', A2: 'pale', B2: 'dark', P2: 'last' },
      // C2 and A8 lie under the headers of C8 once the grid is scrolled: a colour neither theme has.
      fmts: { A2: { bg: '#fff7d1' }, B2: { bg: '#16161a' }, C2: { bg: '#0071e3' }, A8: { bg: '#0071e3' } },
      colWidths: Array(cols).fill(116),
      rowHeights: Array(rows).fill(30),
    },
  };
  before(async () => {
    ({ app, profile } = await openApp('tallix', [sheet]));
    await clickText(app, '.app-home .doc .dt', 'Reach');
    await waitFor(() => app.execute(() => !!document.querySelector('.dg-grid')), { timeout: 30_000, message: 'the grid' });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  const tab = (name) => clickText(app, '.rb-tab', name);
  const TABS = ['Home', 'Insert', 'Data', 'View', 'Share'];

  it('the grid has the keys as soon as the sheet opens from the recents', async () => {
    await waitFor(async () => (await app.execute(() => document.activeElement?.className)) === 'dg-grid', {
      timeout: 10_000,
      message: 'the grid focused',
    }).catch(async (err) => assert.equal(await app.execute(() => document.activeElement?.className), 'dg-grid', err.message));
  });

  for (const width of SIZES) {
    for (const theme of THEMES) {
      it(`at ${width} px, ${theme}: every ribbon control on every tab; filled cells readable`, async () => {
        await resizeWindow(app, label, width);
        await setTheme(app, theme);
        for (const name of TABS) {
          await tab(name);
          await assertReachable(app, [...RIBBON_SCOPES, '.dg-fx'], `${name}, ${width} px, ${theme}`);
        }
        const inks = await app.execute(() =>
          ['A2', 'B2'].map((k) => {
            const cell = document.querySelector(`.dg-cell[data-key="${k}"]`);
            return [getComputedStyle(cell).color, getComputedStyle(cell).backgroundColor];
          }),
        );
        assert.deepEqual(inks, [['rgb(22, 22, 26)', 'rgb(255, 247, 209)'], ['rgb(243, 243, 245)', 'rgb(22, 22, 26)']]);
      });
    }

    it(`at ${width} px the ribbon body and the grid stay where they are on every tab`, async () => {
      await resizeWindow(app, label, width);
      const heights = [];
      for (const name of TABS) {
        await tab(name);
        heights.push(await app.execute(() => [
          document.querySelector('.sheet-editor .rb-body').getBoundingClientRect().height,
          document.querySelector('.dg-scroll').getBoundingClientRect().top,
        ]));
      }
      assert.deepEqual(heights, TABS.map(() => heights[0]), JSON.stringify(heights));
    });
  }

  for (const theme of THEMES) {
    it(`${theme}: the active headers cover the cells scrolled under them; a dark fill shows its edge`, async () => {
      await resizeWindow(app, label, 1200);
      await setTheme(app, theme);
      await app.click(await app.find('.dg-cell[data-key="C8"]'));
      await waitFor(async () => (await app.execute(() => document.querySelector('.dg-fxref').textContent)) === 'C8', { message: 'C8 active' });
      const surface = await pageColour(app, 'var(--surface)');
      const tint = { r: 0x1a, g: 0x9e, b: 0x4b, a: 0x1a / 255 };
      const tinted = Object.fromEntries(['r', 'g', 'b'].map((k) => [k, tint[k] * tint.a + surface[k] * (1 - tint.a)]));
      // C2 half under the column header, A8 half under the row header: their blue must not show.
      const boxes = await app.execute(() => {
        const scroll = document.querySelector('.dg-scroll');
        const [c2, a8] = ['C2', 'A8'].map((k) => document.querySelector(`.dg-cell[data-key="${k}"]`).getBoundingClientRect());
        const head = document.querySelector('.dg-ch.is-sel').getBoundingClientRect();
        const row = document.querySelector('.dg-rh.is-sel').getBoundingClientRect();
        scroll.scrollTop += c2.top + c2.height / 2 - (head.top + head.height / 2);
        scroll.scrollLeft += a8.left + a8.width / 2 - (row.left + row.width / 2);
        // A strip along each header's inner edges, clear of its label and borders.
        const strip = (el) => {
          const r = el.getBoundingClientRect();
          return { left: r.left + 3, top: r.top + 3, width: 10, height: Math.floor(r.height) - 6 };
        };
        return [strip(document.querySelector('.dg-ch.is-sel')), strip(document.querySelector('.dg-rh.is-sel'))];
      });
      try {
        const off = async () => {
          const far = [];
          for (const box of boxes) {
            for (const p of await screenColours(app, label, box)) {
              if (['r', 'g', 'b'].some((k) => Math.abs(p[k] - tinted[k]) > 4)) far.push(`(${p.x}, ${p.y}) ${p.r},${p.g},${p.b}`);
            }
          }
          return far;
        };
        await waitFor(async () => (await off()).length === 0, { timeout: 10_000, message: 'the headers drawn' }).catch(async () =>
          assert.deepEqual((await off()).slice(0, 5), [], `${theme}: header pixels not the tint on the surface`),
        );

        // B2's fill (the dark theme's near-black) against the surface: its edge tells it apart.
        const cell = await app.execute(() => {
          const scroll = document.querySelector('.dg-scroll');
          scroll.scrollTop = 0;
          scroll.scrollLeft = 0;
          const r = document.querySelector('.dg-cell[data-key="B2"]').getBoundingClientRect();
          return { left: r.left + 10, top: r.top - 1, width: 20, height: 3 };
        });
        const best = async () => {
          const pixels = await screenColours(app, label, cell);
          return Math.max(...pixels.map((p) => contrastOf(p, surface)));
        };
        await waitFor(async () => (await best()) >= 3, { timeout: 10_000, message: 'the fill seen' }).catch(async () =>
          assert.fail(`${theme}: the dark fill's edge stands out ${(await best()).toFixed(2)}:1 from the surface`),
        );
      } finally {
        await app.execute(() => {
          const scroll = document.querySelector('.dg-scroll');
          scroll.scrollTop = 0;
          scroll.scrollLeft = 0;
        });
      }
    });
  }

  it('15 x ArrowRight and 30 x ArrowDown from A2 keep the active cell in view, clear of the sticky headers', async () => {
    await resizeWindow(app, label, 1000);
    await app.click(await app.find('.dg-cell[data-key="A2"]'));
    const grid = await app.find('.dg-grid');
    await app.sendKeys(grid, '\uE014'.repeat(15));
    await waitFor(async () => (await app.execute(() => document.querySelector('.dg-fxref').textContent)) === 'P2', { message: 'P2 active' });
    const seen = () =>
      app.execute(() => {
        const cell = document.querySelector('.dg-cell.is-sel').getBoundingClientRect();
        const scroll = document.querySelector('.dg-scroll');
        const box = scroll.getBoundingClientRect();
        const rowHead = document.querySelector('.dg-corner').getBoundingClientRect();
        return {
          scrollLeft: scroll.scrollLeft,
          inside:
            cell.left >= rowHead.right - 0.5 && cell.right <= box.left + scroll.clientWidth + 0.5 &&
            cell.top >= rowHead.bottom - 0.5 && cell.bottom <= box.top + scroll.clientHeight + 0.5,
        };
      });
    const right = await seen();
    assert.ok(right.scrollLeft > 0 && right.inside, JSON.stringify(right));
    await app.sendKeys(grid, '\uE015'.repeat(30));
    await waitFor(async () => (await app.execute(() => document.querySelector('.dg-fxref').textContent)) === 'P32', { message: 'P32 active' });
    assert.ok((await seen()).inside, 'after 30 rows down');
    await app.sendKeys(grid, '\uE012'.repeat(15) + '\uE013'.repeat(30));
    await waitFor(async () => (await app.execute(() => document.querySelector('.dg-fxref').textContent)) === 'A2', { message: 'A2 again' });
    const back = await seen();
    assert.ok(back.inside && back.scrollLeft === 0, JSON.stringify(back));
  });

  it('a row grip takes the pointer along its whole height, the outer half included', async () => {
    await resizeWindow(app, label, 1200);
    await app.execute(() => {
      document.querySelector('.dg-scroll').scrollTop = 0;
    });
    const probe = await app.execute(() => {
      const grip = document.querySelectorAll('.dg-grip-y')[2].getBoundingClientRect();
      const x = grip.left + grip.width / 2;
      return [0.5, 1.5, 2.5, 3.5, 4.5, 5.5].map((dy) => document.elementFromPoint(x, grip.top + dy)?.classList.contains('dg-grip-y'));
    });
    assert.deepEqual(probe, [true, true, true, true, true, true]);
    // A press in the outer half, on the next row's header, drags row 3's height.
    const y = await app.execute(() => {
      const grip = document.querySelectorAll('.dg-grip-y')[2].getBoundingClientRect();
      return { x: grip.left + grip.width / 2, y: grip.bottom - 1 };
    });
    const win = (await app.x.windows()).find((w) => w.role === label && w.mapped);
    await app.x.drag(Math.round(win.x + y.x), Math.round(win.y + y.y), Math.round(win.x + y.x), Math.round(win.y + y.y + 40));
    await waitFor(() => app.execute(() => document.querySelectorAll('.dg-row:not(.dg-head)')[2].style.height === '70px'), {
      message: 'row 3 70 px high',
      timeout: 15_000,
    });
  });
});

describe('Hollin: the header and the places within reach, in a wide font', () => {
  const label = 'wyr-hollin';
  let app;
  let profile;
  before(async () => {
    ({ app, profile } = await openApp('hollin', [], { wideFont: true }));
    await waitFor(() => app.execute(() => !!document.querySelector('.sp-side-item.is-on') && !document.querySelector('.sp-main .empty .e1')?.textContent.startsWith('Reading')), {
      timeout: 30_000,
      message: 'the browser',
    });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  for (const width of SIZES) {
    for (const theme of THEMES) {
      it(`at ${width} px, ${theme}: every control of the header and the side bar, no text cut short`, async () => {
        await resizeWindow(app, label, width);
        await setTheme(app, theme);
        await assertReachable(app, ['.sp-shell-2 .topbar', '.sp-side', '.sp-crumbs'], `Hollin, ${width} px, ${theme}`);
        const cut = await app.execute(() =>
          [...document.querySelectorAll('.sp-shell-2 .topbar *, .sp-side *')]
            .filter((e) => e.children.length === 0 && e.textContent.trim() && e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX !== 'visible')
            .map((e) => e.textContent),
        );
        assert.deepEqual(cut, []);
      });
    }
  }
});
