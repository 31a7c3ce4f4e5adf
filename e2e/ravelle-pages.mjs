// Helpers the Ravelle end-to-end tests share: the deck file, the editor's status,
// clicks by text, screen points of the page's elements in the Ravelle window,
// quick pointer drags and a count of the page's file writes.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { waitFor } from './harness.mjs';

export const readDoc = async (file) => JSON.parse(await readFile(file, 'utf8'));
export const status = (app) => app.execute(() => document.querySelector('.sl-editor [role="status"]')?.textContent ?? null);

export async function waitForStatus(app, text) {
  await waitFor(async () => (await status(app)) === text, { timeout: 20_000, message: `the status "${text}"` }).catch(
    async (err) => assert.equal(await status(app), text, err.message),
  );
}

/** Clicks the first element matching css whose trimmed text is `text`. */
export async function clickText(app, css, text) {
  const clicked = await waitFor(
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
  assert.ok(clicked);
}

export async function ravelleWindow(app) {
  const list = await app.x.waitForWindows((l) => l.some((w) => w.role === 'wyr-ravelle' && w.mapped), { timeout: 60_000 });
  return list.find((w) => w.role === 'wyr-ravelle');
}

/** Screen point of an element of the page: `fx`, `fy` are fractions of its box (0.5 the centre). */
export async function screenPoint(app, css, fx = 0.5, fy = 0.5) {
  const win = await ravelleWindow(app);
  const box = await app.execute(
    (sel, a, b) => {
      const r = document.querySelector(sel).getBoundingClientRect();
      return { x: r.left + r.width * a, y: r.top + r.height * b };
    },
    css,
    fx,
    fy,
  );
  return { x: Math.round(win.x + box.x), y: Math.round(win.y + box.y) };
}

/** A press, `steps` pointer moves and a release, all from one xdotool run, so the moves come close together. */
export async function quickDrag(app, from, dx, dy, steps = 12) {
  const args = ['mousemove', '--sync', String(from.x), String(from.y), 'mousedown', '1'];
  for (let i = 1; i <= steps; i++) {
    args.push('mousemove', '--sync', String(Math.round(from.x + (dx * i) / steps)), String(Math.round(from.y + (dy * i) / steps)));
  }
  args.push('mouseup', '1');
  await app.x.run('xdotool', ...args);
}

// Counts the page's file writes from now on.
export const countWrites = (app) =>
  app.execute(() => {
    window.__writes = [];
    const host = window.__MARLUNE__;
    if (window.__countingWrites) return true;
    window.__countingWrites = true;
    if (host?.invoke) {
      const inner = host.invoke;
      host.invoke = (cmd, args) => {
        if (cmd === 'write_text_file') window.__writes.push(JSON.parse(args.contents));
        return inner(cmd, args);
      };
    } else {
      const inner = window.fetch;
      window.fetch = (url, init) => {
        try {
          const { cmd, args } = JSON.parse(init.body);
          if (cmd === 'write_text_file') window.__writes.push(JSON.parse(args.contents));
        } catch {}
        return inner(url, init);
      };
    }
    return true;
  });
export const writes = (app) => app.execute(() => window.__writes);
