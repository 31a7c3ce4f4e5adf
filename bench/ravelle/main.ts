// Timings in the real engine: opening decks of 25 and 100 slides (a 1 MB image
// on every tenth) to the first paint, and single pointer moves of a drag on the
// stage, counting the rail thumbnails each move redraws; then in the presenter,
// one key press to the next slide drawn, against a key the page ignores.
import { createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import type { DeckBody, RavelleDocument, Slide } from '../../web/documents/types';
import { SlidesEditor } from '../../web/ravelle/SlidesEditor';
import '../../web/shell/base.css';

const frame = () => new Promise<void>((r) => requestAnimationFrame(() => r()));
// A task after the ones already queued, without the clamping of nested timers.
const channel = new MessageChannel();
const waiting: (() => void)[] = [];
channel.port1.onmessage = () => waiting.shift()?.();
const macrotask = () =>
  new Promise<void>((r) => {
    waiting.push(r);
    channel.port2.postMessage(null);
  });

/** A PNG of noise about 1 MB in size, as a data URL. */
function megabyteImage(): string {
  const c = document.createElement('canvas');
  c.width = 512;
  c.height = 512;
  const g = c.getContext('2d')!;
  const img = g.createImageData(c.width, c.height);
  let seed = 7;
  for (let i = 0; i < img.data.length; i += 1) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    img.data[i] = i % 4 === 3 ? 255 : (seed >> 16) & 255;
  }
  g.putImageData(img, 0, 0);
  return c.toDataURL('image/png');
}

function deckOf(n: number, image: string): DeckBody {
  const slides: Slide[] = [];
  for (let i = 0; i < n; i += 1) {
    const elements: Slide['elements'] = [
      { id: `t${i}`, type: 'text', x: 8, y: 12, w: 84, text: `Slide ${i + 1} title`, size: 40, weight: 700, color: '', align: 'left' },
      { id: `b${i}`, type: 'text', x: 8, y: 32, w: 84, text: '• one\n• two\n• three', size: 28, weight: 400, color: '', align: 'left' },
      { id: `r${i}`, type: 'shape', shape: 'rect', x: 60, y: 60, w: 30, h: 25, fill: '#ff321740', stroke: '#ff3217', strokeWidth: 3, text: '', size: 0, weight: 400, color: '', align: 'left' },
    ];
    if (i % 10 === 0) {
      elements.push({ id: `i${i}`, type: 'image', src: image, x: 20, y: 20, w: 60, h: 50, text: '', size: 0, weight: 400, color: '', align: 'left' });
    }
    slides.push({ id: `s${i}`, bg: '#ffffff', elements, notes: `notes ${i}` });
  }
  return { theme: 'clean', font: '', slides };
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p95 = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)];

async function run(n: number, image: string) {
  const host = document.getElementById('root')!;
  const doc: RavelleDocument = {
    id: 'dbench', kind: 'ravelle', preset: 'presentation', title: 'Bench', updated: 0, path: null, cloud: false, body: deckOf(n, image),
  };
  await frame();
  const t0 = performance.now();
  const root: Root = createRoot(host);
  root.render(createElement(SlidesEditor, { doc, onBack: () => {} }));
  while (!host.querySelector('.sl-stage .sl-canvas')) await macrotask();
  host.getBoundingClientRect();
  await frame();
  const openMs = performance.now() - t0;

  // Drag the title of slide 1 on the stage, one move at a time.
  const box = host.querySelector('.sl-stage .sl-el') as HTMLElement;
  const rail = host.querySelector('.sl-rail')!;
  const changed = new Set<Element>();
  const observer = new MutationObserver((records) => {
    for (const r of records) {
      const thumb = (r.target instanceof Element ? r.target : r.target.parentElement)?.closest('.sl-thumb');
      if (thumb) changed.add(thumb);
    }
  });
  observer.observe(rail, { subtree: true, attributes: true, childList: true, characterData: true });
  const r = box.getBoundingClientRect();
  const ev = (type: string, x: number) => {
    const e = new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: r.top + 5, pointerId: 1 });
    box.dispatchEvent(e);
  };
  ev('pointerdown', r.left + 5);
  const moves: number[] = [];
  for (let i = 1; i <= 60; i += 1) {
    await frame();
    const t = performance.now();
    ev('pointermove', r.left + 5 + i * 2);
    const want = box.style.left;
    while (box.style.left === want) await macrotask();
    box.getBoundingClientRect();
    moves.push(performance.now() - t);
  }
  ev('pointerup', r.left + 125);
  await frame();
  observer.disconnect();

  // The presenter from slide 1: one key press to the next slide drawn, through the deck.
  const click = (css: string, text: string) =>
    ([...host.querySelectorAll(css)] as HTMLElement[]).find((e) => e.textContent === text)!.click();
  click('.rb-tab', 'Present');
  await frame();
  click('.rb-body button', 'Start from current slide');
  while (!host.querySelector('.sl-present-count')) await macrotask();
  const keys: number[] = [];
  for (let i = 1; i < n; i += 1) {
    await frame();
    const count = host.querySelector('.sl-present-count')!;
    const t = performance.now();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true, cancelable: true }));
    while (count.textContent !== `${i + 1} / ${n}`) await macrotask();
    host.querySelector('.sl-present')!.getBoundingClientRect();
    keys.push(performance.now() - t);
  }
  // The same wait around a key the page leaves alone: what the engine costs without any drawing of ours.
  const idle: number[] = [];
  for (let i = 0; i < 30; i += 1) {
    await frame();
    const t = performance.now();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'x', bubbles: true, cancelable: true }));
    await macrotask();
    host.querySelector('.sl-present')!.getBoundingClientRect();
    idle.push(performance.now() - t);
  }
  root.unmount();
  return {
    idleKeyMedianMs: median(idle),
    slides: n,
    openMs,
    moveMedianMs: median(moves),
    moveP95Ms: p95(moves),
    thumbnailsRedrawnByDrag: changed.size,
    presenterKeyMedianMs: median(keys),
    presenterKeyP95Ms: p95(keys),
  };
}

declare global {
  interface Window {
    runRavelleBench: () => Promise<unknown>;
  }
}

window.runRavelleBench = async () => {
  const image = megabyteImage();
  // A first small run so the engine has compiled the code before anything is timed.
  await run(5, image);
  const results = [];
  for (const n of [25, 100, 25, 100]) results.push(await run(n, image));
  return { imageBytes: image.length, results };
};
