// The bars of the rich-text editors in the real engine, at the narrowest window the
// bars are made for (1000 px) and at each window's own width, in both themes: every
// control lies whole inside the window and is what a click at its centre meets, once
// the band it sits in is scrolled as a user would scroll it (by its visible scroll
// bar); the drop-downs opened from the bars are not clipped by that band. Also:
// highlighted text stays readable in the dark theme, a task's check box stands on its
// first line, and the Insert list is gone before the Link prompt is drawn over it.
// (The notes screen's bar has no band and no drop-downs; its checks are the same.)
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';
import { markContrasts, reachBars, reachDrops } from './reach-bars.mjs';
import { contrastOf, pageColour, paragraphLayout, pointOf, screenColours } from './reach-pages.mjs';

const NARROW = 1000;
const THEMES = ['light', 'dark'];

const notesFolder = (profile) => path.join(profile.documents, 'Pelmora Marlune', 'Notes');

// The notes screen's colourless highlight, the colour its button writes, and the toolbar's five.
const MARKED_BODY =
  '<p>plain <mark>bare</mark> ' +
  ['#fff7a8', '#fff3b0', '#ffd6cc', '#d6f5dd', '#d6e9ff', '#efd6ff']
    .map((c) => `<mark data-color="${c}" style="background-color: ${c}; color: inherit">on ${c}</mark>`)
    .join(' ') +
  '</p>';

// Paragraphs of both directions as a document holds them: nothing in it says which way each runs.
// Each right-to-left one ends in a word of Latin letters, which a right-to-left paragraph puts at
// its left end and a left-to-right one at its right.
const BOTH_WAYS_BODY =
  '<p>Plain words</p><p>مرحبا بالعالم في Marlune</p><h2>שלום עולם, Lettra</h2>' +
  '<ul><li><p>قائمة عربية Jotta</p></li></ul><blockquote><p>ציטוט בעברית Ravelle</p></blockquote>';
const BOTH_WAYS_LAYOUT = [
  { text: 'Plain words', side: 'left', rightToLeft: false },
  { text: 'مرحبا بالعال', side: 'right', rightToLeft: true },
  { text: 'שלום עולם, L', side: 'right', rightToLeft: true },
  { text: 'قائمة عربية ', side: 'right', rightToLeft: true },
  { text: 'ציטוט בעברית', side: 'right', rightToLeft: true },
];

/** Each paragraph of BOTH_WAYS_BODY under `root` runs its own way, and the editor writes the body as it read it. */
async function assertBothWays(app, root) {
  const css = ['p', 'h2', 'ul > li > p', 'blockquote > p'].map((b) => `${root} .ProseMirror > ${b}`);
  const layout = await app.execute(paragraphLayout, css.join(', '));
  assert.deepEqual(layout.filter((l) => BOTH_WAYS_LAYOUT.some((w) => w.text === l.text)), BOTH_WAYS_LAYOUT);
  const html = await app.execute((r) => document.querySelector(`${r} .ProseMirror`).editor.getHTML(), root);
  assert.ok(html.includes(BOTH_WAYS_BODY), html);
}

// A task list and a table, which the note editors keep though they do not make them.
const KEPT_BODY =
  '<ul data-type="taskList"><li data-type="taskItem" data-checked="false"><p>A kept task</p></li></ul>' +
  '<table><tbody><tr><th><p>Head</p></th><th><p>Two</p></th></tr><tr><td><p>cell one</p></td><td><p>cell two</p></td></tr></tbody></table>';

/**
 * Runs in the page: where the kept task's box stands against its text's first line, and how far
 * each kept table cell's text stands in from the cell's left edge.
 */
function keptLayout(root) {
  const item = document.querySelector(`${root} ul[data-type="taskList"] > li`);
  const box = item.querySelector('input[type="checkbox"]').getBoundingClientRect();
  const lineOf = (el) => {
    const range = document.createRange();
    range.selectNodeContents(el.querySelector('p').firstChild);
    return range.getClientRects()[0];
  };
  const line = lineOf(item);
  return {
    task: { centre: Math.abs(box.top + box.height / 2 - (line.top + line.height / 2)) <= 2, before: box.right <= line.left },
    cells: [...document.querySelectorAll(`${root} .ProseMirror :is(td, th)`)].map((cell) => {
      const c = cell.getBoundingClientRect();
      const t = lineOf(cell);
      return Math.round(t.left - c.left);
    }),
  };
}

async function xWindow(app, role) {
  const list = await app.x.waitForWindows((l) => l.some((w) => w.role === role && w.mapped), { timeout: 60_000 });
  return list.find((w) => w.role === role);
}

async function resize(app, role, width) {
  const win = await xWindow(app, role);
  await app.x.run('xdotool', 'windowsize', '--sync', win.id, String(width), String(win.height));
  await waitFor(() => app.execute((w) => window.innerWidth === w, width), { message: `a window ${width} px wide` });
}

/** Switches the theme from the title bar's View menu, as a user does. */
async function setTheme(app, theme) {
  const dark = () => app.execute(() => document.documentElement.classList.contains('dark'));
  if ((await dark()) === (theme === 'dark')) return;
  await app.execute(() => [...document.querySelectorAll('.tb-mbtn')].find((b) => b.textContent === 'View').click());
  await waitFor(
    () =>
      app.execute(() => {
        const item = [...document.querySelectorAll('.tb-item')].find((b) => /^(Dark|Light) mode/.test(b.textContent));
        item?.click();
        return !!item;
      }),
    { message: 'the View menu' },
  );
  await waitFor(async () => (await dark()) === (theme === 'dark'), { message: `the ${theme} theme` });
}

async function checkEveryWidthAndTheme(app, role, ownWidth, bars, dropsBar) {
  const faults = [];
  for (const width of [NARROW, ownWidth]) {
    await resize(app, role, width);
    for (const theme of THEMES) {
      await setTheme(app, theme);
      const found = [...(await app.execute(reachBars, bars)), ...(dropsBar ? await app.execute(reachDrops, dropsBar) : [])];
      faults.push(...found.map((f) => `${width} px, ${theme}: ${f}`));
    }
  }
  assert.deepEqual(faults, []);
}

async function newLettraDocument(app) {
  await waitFor(
    () =>
      app.execute(() => {
        const button = [...document.querySelectorAll('.app-home button')].find((b) => b.textContent.trim() === '+ New document');
        button?.click();
        return !!button;
      }),
    { timeout: 60_000, message: '+ New document' },
  );
  await waitFor(
    () =>
      app.execute(() => {
        const preset = [...document.querySelectorAll('.modal .preset .pt')].find((b) => b.textContent.trim() === 'Document');
        preset?.click();
        return !!preset;
      }),
    { message: 'the Document preset' },
  );
  await waitFor(() => app.execute(() => !!document.querySelector('.editor .ProseMirror')), { message: 'the editor' });
}

/** Grey-level spread of a part of the window as the X server shows it (0 for one flat colour). */
async function spread(app, win, box) {
  const text = await app.x.run(
    'import',
    '-silent',
    '-window',
    win.id,
    '-crop',
    `${box.width}x${box.height}+${box.left}+${box.top}`,
    '-colorspace',
    'Gray',
    '-format',
    '%[fx:standard_deviation]',
    'info:',
  );
  return Number(text.trim());
}

describe('Lettra toolbar', () => {
  let app;
  let profile;
  before(async () => {
    profile = await makeProfile();
    await saveSettings(profile, { onboarded: true });
    app = await startApp({ args: ['--app=lettra'], profile });
    await app.switchTo('wyr-lettra', { timeout: 60_000 });
    await newLettraDocument(app);
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('every control of the bar and the toolbar, and of their drop-downs, can be reached', async () => {
    const own = (await xWindow(app, 'wyr-lettra')).width;
    assert.equal(own, 1200);
    await checkEveryWidthAndTheme(app, 'wyr-lettra', own, ['.editor .ed-bar', '.editor .ed-ribbon-row'], '.editor');
  });

  it("a task's check box stands in the middle of the task's first line and shows in both themes", async () => {
    await app.execute(() =>
      document
        .querySelector('.editor .ProseMirror')
        .editor.commands.setContent(
          '<ul data-type="taskList"><li data-type="taskItem" data-checked="false"><p>First</p></li>' +
            '<li data-type="taskItem" data-checked="true"><p>Second, done</p></li></ul>',
        ),
    );
    await app.execute(() => (document.querySelector('.ed-scroll').scrollTop = 0));
    const win = await xWindow(app, 'wyr-lettra');
    for (const theme of THEMES) {
      await setTheme(app, theme);
      const items = await app.execute(() =>
        [...document.querySelectorAll('.page ul[data-type="taskList"] > li')].map((item) => {
          const box = item.querySelector('input[type="checkbox"]').getBoundingClientRect();
          const range = document.createRange();
          range.selectNodeContents(item.querySelector('p').firstChild);
          const line = range.getClientRects()[0];
          return {
            offset: Math.round((box.top + box.height / 2 - (line.top + line.height / 2)) * 10) / 10,
            box: { left: Math.round(box.left) - 2, top: Math.round(box.top) - 2, width: Math.round(box.width) + 4, height: Math.round(box.height) + 4 },
          };
        }),
      );
      assert.equal(items.length, 2);
      for (const { offset } of items) assert.ok(Math.abs(offset) <= 2, `${theme}: check box centre ${offset} px from the line's`);
      // The empty box on the white page: its outline must be drawn, not white on white.
      await waitFor(async () => (await spread(app, win, items[0].box)) > 0.05, { message: `${theme}: the empty check box drawn` }).catch(
        async (err) => assert.fail(`${err.message}: spread ${await spread(app, win, items[0].box)}`),
      );
    }
  });

  it('a paragraph in a right-to-left script runs from the right; the document says nothing of it', async () => {
    await app.execute((body) => document.querySelector('.editor .ProseMirror').editor.commands.setContent(body), BOTH_WAYS_BODY);
    await assertBothWays(app, '.editor');
  });

  it('the selects are drawn as the toolbar draws them, in both themes, and their lists open readable', async () => {
    await resize(app, 'wyr-lettra', 1200);
    await app.execute(() => (document.querySelector('.ed-ribbon-row').scrollLeft = 0));
    for (const theme of THEMES) {
      await setTheme(app, theme);
      const [surface, line] = [await pageColour(app, 'var(--surface)'), await pageColour(app, 'var(--line)')];
      const selects = await app.execute(() =>
        [...document.querySelectorAll('.tb-sel')].map((s) => {
          const c = getComputedStyle(s);
          const r = s.getBoundingClientRect();
          return { title: s.title, look: [c.appearance, c.borderTopLeftRadius, c.borderTopStyle, c.borderTopWidth], box: { left: r.left, top: r.top, height: r.height } };
        }),
      );
      assert.deepEqual(selects.map((s) => s.title), ['Paragraph style', 'Font size', 'Line spacing']);
      for (const { title, look, box } of selects) {
        assert.deepEqual(look, ['none', '7px', 'solid', '1px'], `${theme}: ${title}`);
        // Its left border and, inside it, its face: the theme's line and surface, no desktop button.
        const far = (want, strip) => strip.filter((p) => ['r', 'g', 'b'].some((k) => Math.abs(p[k] - want[k]) > 3));
        const check = async () => [
          ...far(line, await screenColours(app, 'wyr-lettra', { left: box.left, top: box.top + 9, width: 1, height: box.height - 18 })),
          ...far(surface, await screenColours(app, 'wyr-lettra', { left: box.left + 2, top: box.top + 4, width: 2, height: box.height - 8 })),
        ];
        await waitFor(async () => (await check()).length === 0, { timeout: 10_000, message: `${title} drawn` }).catch(async () =>
          assert.deepEqual((await check()).slice(0, 4), [], `${theme}: ${title} is not drawn in --line and --surface`),
        );
      }
      // The paragraph style's list, opened by a click, reads: its entries stand out from it.
      const at = await pointOf(app, 'wyr-lettra', '.tb-sel');
      const below = { x: Math.round(selects[0].box.left), y: Math.round(selects[0].box.top + selects[0].box.height) };
      const win = await xWindow(app, 'wyr-lettra');
      // No --sync: after the first theme the pointer already rests there, and xdotool would wait for a motion.
      await app.x.run('xdotool', 'mousemove', String(at.x), String(at.y), 'click', '1');
      const list = async () => {
        const text = await app.x.run('import', '-silent', '-window', 'root', '-crop', `70x60+${win.x + below.x + 2}+${win.y + below.y + 4}`, '+repage', '-depth', '8', 'txt:-');
        const px = [...text.matchAll(/^\d+,\d+: \((\d+),(\d+),(\d+)/gm)].map((m) => ({ r: +m[1], g: +m[2], b: +m[3] }));
        const lum = px.map((p) => contrastOf(p, { r: 0, g: 0, b: 0 }));
        return contrastOf(px[lum.indexOf(Math.max(...lum))], px[lum.indexOf(Math.min(...lum))]);
      };
      try {
        await waitFor(async () => (await list()) >= 7, { timeout: 10_000, message: `${theme}: the list open` }).catch(async (err) =>
          assert.fail(`${err.message}: its darkest and lightest at ${(await list()).toFixed(2)}:1`),
        );
      } finally {
        await app.x.run('xdotool', 'key', 'Escape');
      }
    }
  });

  it('closes the Insert list before the Link prompt is drawn over the page', async () => {
    await resize(app, 'wyr-lettra', 1200);
    await setTheme(app, 'light');
    await app.execute(() => {
      const editor = document.querySelector('.editor .ProseMirror').editor;
      editor.commands.setContent('<p>word</p>');
      editor.commands.selectAll();
      const band = document.querySelector('.ed-ribbon-row');
      band.scrollLeft = band.scrollWidth;
      document.querySelector('.tb-menu-btn').click();
    });
    // Inside the list, below the band and clear of the page's scroll bar.
    const list = await waitFor(
      () =>
        app.execute(() => {
          const drop = document.querySelector('.tb-drop')?.getBoundingClientRect();
          if (!drop) return null;
          const top = Math.max(drop.top, document.querySelector('.ed-ribbon-row').getBoundingClientRect().bottom);
          return {
            left: Math.round(drop.left) + 8,
            top: Math.round(top) + 8,
            width: Math.round(drop.width) - 24,
            height: Math.round(drop.bottom - top) - 16,
          };
        }),
      { message: 'the Insert list' },
    );
    const win = await xWindow(app, 'wyr-lettra');
    const open = await waitFor(async () => {
      const s = await spread(app, win, list);
      return s > 0.05 && s;
    }, { message: 'the list on the screen' });
    await app.execute(() => [...document.querySelectorAll('.tb-drop-item')].find((b) => b.textContent.includes('Link…')).click());
    // The prompt is the program's own box, a window of its own over the page.
    const box = await app.x
      .waitForWindows((l) => l.some((w) => w.role === 'dialog' && w.mapped))
      .then((l) => l.find((w) => w.role === 'dialog'));
    assert.equal(box.title, win.title);
    // Where the list stood only the page's flat paper may show while the prompt is open.
    await waitFor(async () => (await spread(app, win, list)) < 0.01, { timeout: 15_000, message: 'the place of the list flat' }).catch(
      async (err) => assert.fail(`${err.message}: spread ${await spread(app, win, list)}, with the list ${open}`),
    );
    await app.x.run('xdotool', 'windowactivate', '--sync', box.id, 'type', 'https://e.example');
    await app.x.run('xdotool', 'windowactivate', '--sync', box.id, 'key', '--clearmodifiers', 'Return');
    await waitFor(
      () => app.execute(() => document.querySelector('.editor .ProseMirror').editor.getHTML().includes('href="https://e.example"')),
      { message: 'the link set' },
    );
  });
});

describe('single-note editor bar', () => {
  let app;
  let profile;
  before(async () => {
    profile = await makeProfile();
    const file = path.join(notesFolder(profile), 'reach1.wynote');
    await mkdir(notesFolder(profile), { recursive: true });
    await writeFile(file, JSON.stringify({ id: 'reach1', kind: 'note', title: 'Reach', body: `<p>Reach</p>${BOTH_WAYS_BODY}${KEPT_BODY}`, updated: 5 }));
    await saveSettings(profile, { onboarded: true });
    app = await startApp({ profile });
    await app.switchTo('main', { timeout: 60_000 });
    await app.invoke('plugin:test|answer_dialogs', { answers: [file] });
    const main = await xWindow(app, 'main');
    await app.x.run('xdotool', 'windowactivate', '--sync', main.id);
    await app.x.run('xdotool', 'key', 'ctrl+o');
    await waitFor(() => app.execute(() => !!document.querySelector('.note-editor .ProseMirror')), { message: 'the note editor' });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('every control of the bar, and of its drop-downs, can be reached', async () => {
    const own = (await xWindow(app, 'main')).width;
    assert.equal(own, 1280);
    await checkEveryWidthAndTheme(app, 'main', own, ['.note-editor .ed-bar'], '.note-editor');
  });

  it('a paragraph in a right-to-left script runs from the right; the note says nothing of it', async () => {
    await assertBothWays(app, '.note-editor');
  });

  it('a kept task has its box on its first line, and kept table cells their padding', async () => {
    assert.deepEqual(await app.execute(keptLayout, '.note-editor'), { task: { centre: true, before: true }, cells: [11, 11, 11, 11] });
  });
});

describe('notes screen bar', () => {
  let app;
  let profile;
  before(async () => {
    profile = await makeProfile();
    await mkdir(notesFolder(profile), { recursive: true });
    await writeFile(
      path.join(notesFolder(profile), 'reach2.wynote'),
      JSON.stringify({ id: 'reach2', title: 'Marked', body: MARKED_BODY + BOTH_WAYS_BODY + KEPT_BODY, updated: 5 }),
    );
    await saveSettings(profile, { onboarded: true });
    app = await startApp({ args: ['--app=jotta'], profile });
    await app.switchTo('wyr-jotta', { timeout: 60_000 });
    await waitFor(() => app.execute(() => !!document.querySelector('.nw-edit .ProseMirror mark')), { message: 'the note shown' });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  it('every control of the formatting bar can be reached', async () => {
    const own = (await xWindow(app, 'wyr-jotta')).width;
    assert.equal(own, 1200);
    await checkEveryWidthAndTheme(app, 'wyr-jotta', own, ['.nw-mtb'], null);
  });

  it('highlighted text is readable in the dark theme', async () => {
    await setTheme(app, 'dark');
    const marks = await app.execute(markContrasts, '.nw-edit .ProseMirror mark');
    assert.equal(marks.length, 7);
    for (const m of marks) assert.ok(m.ratio >= 4.5, `${m.text}: ${m.color} on ${m.background}, ${m.ratio.toFixed(2)}:1`);
  });

  it('a paragraph in a right-to-left script runs from the right; the note says nothing of it', async () => {
    await assertBothWays(app, '.nw-edit');
  });

  it('a kept task and a kept table are drawn as the note page draws them', async () => {
    assert.deepEqual(await app.execute(keptLayout, '.nw-edit'), { task: { centre: true, before: true }, cells: [11, 11, 11, 11] });
  });
});
