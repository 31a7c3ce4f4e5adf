// Page-side checks that a user can reach and read every control of a part of the page, for the
// end-to-end tests of the apps' ribbons and headers, and the window helpers they share.
import assert from 'node:assert/strict';
import { waitFor } from './harness.mjs';

/**
 * Runs in the page. For every control under the `scopes` selectors that is drawn and enabled:
 * scrolls only what a user can scroll (ancestors with overflow auto or scroll) to bring it in,
 * then checks that the element at its centre is the control or inside it, that no ancestor
 * that clips, nor the window, cuts any of it off, and that its text or icon (a swatch: its fill
 * or its edge) stands out from what lies under it by at least 3:1. Answers the faults as texts.
 */
function reachFaults(scopes) {
  const parse = (text) => {
    let m = /^rgba?\(([^)]*)\)$/.exec(text);
    if (m) {
      const [r, g, b, a = 1] = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
      return { r, g, b, a };
    }
    m = /^color\(srgb ([^)]*)\)$/.exec(text);
    if (m) {
      const [r, g, b, a = 1] = m[1].split(/[\s/]+/).filter(Boolean).map(Number);
      return { r: r * 255, g: g * 255, b: b * 255, a };
    }
    return null;
  };
  const over = (top, under) => ({
    r: top.r * top.a + under.r * (1 - top.a),
    g: top.g * top.a + under.g * (1 - top.a),
    b: top.b * top.a + under.b * (1 - top.a),
    a: 1,
  });
  const lum = ({ r, g, b }) => {
    const lin = (v) => ((v /= 255) <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const contrast = (x, y) => {
    const [a, b] = [lum(x), lum(y)].sort((p, q) => q - p);
    return (a + 0.05) / (b + 0.05);
  };
  // What an element's content is drawn on: the backgrounds from the element up, laid over each other.
  const ground = (el) => {
    const layers = [];
    for (let n = el; n; n = n.parentElement) {
      const bg = parse(getComputedStyle(n).backgroundColor);
      if (bg && bg.a > 0) layers.push(bg);
      if (bg && bg.a === 1) break;
    }
    let base = { r: 255, g: 255, b: 255, a: 1 };
    for (const layer of layers.reverse()) base = over(layer, base);
    return base;
  };
  const opacity = (el) => {
    let o = 1;
    for (let n = el; n; n = n.parentElement) o *= Number(getComputedStyle(n).opacity);
    return o;
  };
  const inkOf = (el) => {
    const c = parse(getComputedStyle(el).color);
    return { ...c, a: c.a * opacity(el) };
  };
  const name = (el) =>
    `${el.tagName.toLowerCase()}.${[...el.classList].join('.')} "${(el.getAttribute('title') || el.getAttribute('aria-label') || el.textContent || el.value || '').trim().slice(0, 30)}"`;
  const scrolls = (v) => v === 'auto' || v === 'scroll';
  const clips = (v) => v !== 'visible';

  const faults = [];
  const controls = scopes.flatMap((s) => [...document.querySelectorAll(s)]).flatMap((scope) => [
    ...scope.querySelectorAll('button, input, select, textarea, [role="button"], [role="tab"], a[href]'),
  ]);
  for (const el of new Set(controls)) {
    if (el.getClientRects().length === 0 || el.disabled) continue;
    for (let n = el.parentElement; n; n = n.parentElement) {
      const style = getComputedStyle(n);
      const box = n.getBoundingClientRect();
      const r = el.getBoundingClientRect();
      // Scroll offsets are whole pixels: round away from the control so that all of it comes in.
      if (scrolls(style.overflowX) && n.scrollWidth > n.clientWidth) {
        if (r.left < box.left) n.scrollLeft -= Math.ceil(box.left - r.left);
        else if (r.right > box.left + n.clientWidth) n.scrollLeft += Math.ceil(r.right - (box.left + n.clientWidth));
      }
      if (scrolls(style.overflowY) && n.scrollHeight > n.clientHeight) {
        if (r.top < box.top) n.scrollTop -= Math.ceil(box.top - r.top);
        else if (r.bottom > box.top + n.clientHeight) n.scrollTop += Math.ceil(r.bottom - (box.top + n.clientHeight));
      }
    }
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!hit || !(hit === el || el.contains(hit))) {
      faults.push(`${name(el)}: its centre shows ${hit ? name(hit) : 'nothing'}`);
      continue;
    }
    const cut = [];
    if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) cut.push('the window');
    for (let n = el.parentElement; n && n !== document.body; n = n.parentElement) {
      const style = getComputedStyle(n);
      if (!clips(style.overflowX) && !clips(style.overflowY)) continue;
      const box = n.getBoundingClientRect();
      const inner = { left: box.left + n.clientLeft, top: box.top + n.clientTop };
      if (
        (clips(style.overflowX) && (r.left < inner.left - 0.5 || r.right > inner.left + n.clientWidth + 0.5)) ||
        (clips(style.overflowY) && (r.top < inner.top - 0.5 || r.bottom > inner.top + n.clientHeight + 0.5))
      )
        cut.push(name(n));
    }
    if (cut.length) faults.push(`${name(el)} at ${Math.round(r.left)}-${Math.round(r.right)} x ${Math.round(r.top)}-${Math.round(r.bottom)}: cut off by ${cut.join(', ')}`);

    if (el.classList.contains('rb-sw')) {
      const under = ground(el.parentElement);
      const fill = over(parse(getComputedStyle(el).backgroundColor) ?? { r: 0, g: 0, b: 0, a: 0 }, under);
      const edge = over(parse(getComputedStyle(el).borderTopColor), fill);
      const best = Math.max(contrast(fill, under), contrast(edge, under));
      if (best < 3) faults.push(`${name(el)}: swatch stands out ${best.toFixed(2)}:1`);
      continue;
    }
    const texts = [];
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let t = walker.nextNode(); t; t = walker.nextNode()) if (t.textContent.trim()) texts.push(t.parentElement);
    if (el.tagName === 'INPUT' && el.type === 'text' && el.value) texts.push(el);
    if (texts.length === 0 && el.querySelector('svg')) texts.push(el.querySelector('svg').parentElement);
    for (const t of new Set(texts)) {
      const under = ground(t);
      const ratio = contrast(over(inkOf(t), under), under);
      if (ratio < 3) faults.push(`${name(el)}: ${name(t)} reads ${ratio.toFixed(2)}:1`);
    }
  }
  return faults;
}

/** Every fault of the controls under `scopes` in the current page; none is the wish. */
export const reachReport = (app, scopes) => app.execute(reachFaults, scopes);

export async function assertReachable(app, scopes, where) {
  // Colours are read as they settle: a tab just left or a theme just switched is mid-transition.
  await waitFor(
    async () => (await app.execute(() => document.getAnimations().filter((a) => a.playState === 'running').length)) === 0,
    { timeout: 10_000, message: `${where}: transitions over` },
  );
  const faults = await reachReport(app, scopes);
  assert.deepEqual(faults, [], `${where}:\n${faults.join('\n')}`);
}

/** The X window of the page's window label, once it is mapped. */
export async function appWindow(app, label) {
  const list = await app.x.waitForWindows((l) => l.some((w) => w.role === label && w.mapped), { timeout: 60_000 });
  return list.find((w) => w.role === label);
}

/** Resizes the window from outside, as a user's window manager would, and waits for the page to see it. */
export async function resizeWindow(app, label, width, height = 780) {
  const win = await appWindow(app, label);
  await app.x.run('xdotool', 'windowsize', '--sync', win.id, String(width), String(height));
  await waitFor(() => app.execute((w, h) => innerWidth === w && innerHeight === h, width, height), {
    timeout: 15_000,
    message: `a ${width} x ${height} window`,
  });
}

/** Switches the window's theme through the menu event, as the View menu does. */
export async function setTheme(app, theme) {
  const dark = await app.execute(() => document.documentElement.classList.contains('dark'));
  if (dark !== (theme === 'dark')) await app.execute(() => window.__MARLUNE__.emit('wyr://menu', 'toggle_theme'));
  await waitFor(() => app.execute((d) => document.documentElement.classList.contains('dark') === d, theme === 'dark'), {
    message: `the ${theme} theme`,
  });
}

/** Screen point of an element of the page: `fx`, `fy` are fractions of its box (0.5 the centre). */
export async function pointOf(app, label, css, fx = 0.5, fy = 0.5) {
  const win = await appWindow(app, label);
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

/**
 * The colours of a part of the window (page pixels, `box` {left, top, width, height}) as the X
 * server shows them: one {x, y, r, g, b} per pixel, x and y in the page.
 */
export async function screenColours(app, label, box) {
  const win = await appWindow(app, label);
  const [left, top] = [Math.round(box.left), Math.round(box.top)];
  const text = await app.x.run('import', '-silent', '-window', win.id, '-crop', `${box.width}x${box.height}+${left}+${top}`, '+repage', '-depth', '8', 'txt:-');
  return [...text.matchAll(/^(\d+),(\d+): \((\d+(?:\.\d+)?),(\d+(?:\.\d+)?),(\d+(?:\.\d+)?)/gm)].map((m) => ({
    x: left + Number(m[1]), y: top + Number(m[2]), r: Number(m[3]), g: Number(m[4]), b: Number(m[5]),
  }));
}

/** Contrast ratio of two colours ({r, g, b}, 0-255), as the accessibility guidelines define it. */
export function contrastOf(a, b) {
  const lum = ({ r, g, b: bl }) =>
    [r, g, bl].map((v) => ((v /= 255) <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4)).reduce((s, v, i) => s + v * [0.2126, 0.7152, 0.0722][i], 0);
  const [hi, lo] = [lum(a), lum(b)].sort((p, q) => q - p);
  return (hi + 0.05) / (lo + 0.05);
}

/** A CSS colour of the page (a variable's value, say) as {r, g, b}. */
export function pageColour(app, css) {
  return app.execute((c) => {
    const probe = document.createElement('div');
    probe.style.color = c;
    document.body.append(probe);
    const [r, g, b] = getComputedStyle(probe).color.match(/[\d.]+/g).map(Number);
    probe.remove();
    return { r, g, b };
  }, css);
}

/**
 * Runs in the page: for each element under `css` (a text of one line), the side its text sits against
 * (by its content box) and whether its first letter is drawn right of its last. For a text that
 * begins in a right-to-left script and ends in a word of Latin letters, only a paragraph laid out
 * right-to-left draws that word left of the rest.
 */
export function paragraphLayout(css) {
  return [...document.querySelectorAll(css)].map((el) => {
    const style = getComputedStyle(el);
    const box = el.getBoundingClientRect();
    const inner = { left: box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft), right: box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight) };
    const text = el.firstChild?.nodeType === Node.TEXT_NODE ? el.firstChild : document.createTreeWalker(el, NodeFilter.SHOW_TEXT).nextNode();
    const range = document.createRange();
    range.selectNodeContents(text);
    // One line: its runs of either direction together.
    const line = range.getBoundingClientRect();
    const letter = (i) => {
      const r = document.createRange();
      r.setStart(text, i);
      r.setEnd(text, i + 1);
      return r.getBoundingClientRect();
    };
    const side = Math.abs(line.left - inner.left) <= 2 ? 'left' : Math.abs(line.right - inner.right) <= 2 ? 'right' : `${Math.round(line.left - inner.left)}..${Math.round(inner.right - line.right)}`;
    return { text: text.textContent.slice(0, 12), side, rightToLeft: letter(0).left > letter(text.length - 1).left };
  });
}
