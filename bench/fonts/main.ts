// Timings in the real engine: opening the font picker (click to panel painted)
// and scrolling its list to the end, counting the stylesheets it asks for; and
// one toolbar command (click to editor updated) in a 12,000-word document,
// beside the same command issued to the editor directly.
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import type { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import '../../web/shell/base.css';
import { DocumentEditor } from '../../web/lettra/DocumentEditor';
import type { LettraDocument } from '../../web/documents/types';
import { loadStartupFonts } from '../../web/editor-kit/fonts/webFonts';

// The loopback font service the runner started, handed over as a test host would.
const service = new URLSearchParams(location.search).get('fonts');
if (service) window.__MARLUNE__ = { ...window.__MARLUNE__, deployment: { webFontServiceUrl: service } };

const WORDS = 'the harbour morning letter waited eleven years grey broke over with came she had read'.split(' ');
const sentence = (n: number, seed: number) =>
  Array.from({ length: n }, (_, i) => WORDS[(seed * 7 + i * 3) % WORDS.length]).join(' ');

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p95 = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)];
const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
const nextTask = () =>
  new Promise<void>((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
/** Until the next frame has been painted: its animation frame, then the task after it. */
const painted = async () => {
  await frame();
  await nextTask();
};
const fontLinks = () => document.head.querySelectorAll('link[id^="gf-"]').length;

async function openEditor(): Promise<Editor> {
  const paragraphs = Array.from({ length: new URLSearchParams(location.search).has('small') ? 1 : 600 }, (_, i) => `<p>${sentence(20, i)}</p>`).join('');
  const doc: LettraDocument = {
    id: 'dbench', kind: 'lettra', preset: 'document', title: 'Bench', updated: 0, path: null, cloud: false, body: paragraphs, meta: {},
  };
  createRoot(document.getElementById('root')!).render(createElement(DocumentEditor, { doc, onBack: () => {}, onOpenDoc: () => {} }));
  for (let i = 0; i < 200 && !document.querySelector('.ProseMirror'); i += 1) await nextTask();
  await painted();
  return (document.querySelector('.ProseMirror') as unknown as { editor: Editor }).editor;
}

async function picker() {
  const anchor = document.querySelector<HTMLButtonElement>('.fp-anchor')!;
  const before = fontLinks();
  const opens: number[] = [];
  const laidOut: number[] = [];
  // A frame with nothing to do, for scale: the wait for the frame is part of every figure.
  const idle: number[] = [];
  let atFirstOpen = -1;
  for (let i = 0; i < 30; i += 1) {
    let t0 = performance.now();
    await painted();
    idle.push(performance.now() - t0);
    t0 = performance.now();
    anchor.click();
    // React commits a click's update in a microtask; then style and layout are forced.
    await Promise.resolve();
    document.querySelector('.fp-pop')?.getBoundingClientRect();
    laidOut.push(performance.now() - t0);
    await painted();
    opens.push(performance.now() - t0);
    if (!document.querySelector('.fp-pop')) throw new Error('the panel did not open');
    if (i === 0) {
      // The watcher reports the rows in view with the next frames.
      for (let k = 0; k < 20 && fontLinks() === before; k += 1) await painted();
      atFirstOpen = fontLinks() - before;
    }
    anchor.click();
    await painted();
  }
  anchor.click();
  await painted();
  const list = document.querySelector<HTMLElement>('.fp-list')!;
  while (list.scrollTop + list.clientHeight < list.scrollHeight - 1) {
    list.scrollTop += list.clientHeight / 2;
    await painted();
  }
  for (let k = 0; k < 5; k += 1) await painted();
  const afterScroll = fontLinks() - before;
  const plainListLaidOutMs = await plainList();
  anchor.click();
  return { idleFrameMedianMs: median(idle), laidOutMedianMs: median(laidOut), plainListLaidOutMs, openMedianMs: median(opens), openP95Ms: p95(opens), stylesheetsAtFirstOpen: atFirstOpen, stylesheetsAfterScrollingToEnd: afterScroll };
}

// For scale under a loaded machine: the same 174 rows built by hand into a fixed
// box, laid out, then removed.
async function plainList() {
  const times: number[] = [];
  const names = [...document.querySelectorAll<HTMLElement>('.fp-row')].map((r) => r.dataset.family ?? '');
  for (let i = 0; i < 30; i += 1) {
    const t0 = performance.now();
    const box = document.createElement('div');
    box.className = 'fp-pop';
    box.style.cssText = 'top: 60px; left: 200px';
    const list = document.createElement('ul');
    list.className = 'fp-list';
    for (const family of names) {
      const row = document.createElement('li');
      row.className = 'fp-row';
      const name = document.createElement('span');
      name.className = 'fp-row-name';
      name.style.fontFamily = `'${family}', sans-serif`;
      name.textContent = family;
      const cat = document.createElement('span');
      cat.className = 'fp-row-cat';
      cat.textContent = 'Sans';
      row.append(name, cat);
      list.append(row);
    }
    box.append(list);
    document.body.append(box);
    box.getBoundingClientRect();
    times.push(performance.now() - t0);
    box.remove();
    await painted();
  }
  return median(times);
}

async function command(editor: Editor) {
  const bold = document.querySelector<HTMLButtonElement>('button[title="Bold (Ctrl+B)"]')!;
  const pos = Math.floor(editor.state.doc.content.size / 2);
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, pos, pos + 40)));
  const idle: number[] = [];
  const viaToolbar: number[] = [];
  const direct: number[] = [];
  for (let i = 0; i < 60; i += 1) {
    let t0 = performance.now();
    document.body.getBoundingClientRect();
    await nextTask();
    idle.push(performance.now() - t0);
    t0 = performance.now();
    bold.click();
    document.body.getBoundingClientRect();
    await nextTask();
    viaToolbar.push(performance.now() - t0);
    await painted();
    t0 = performance.now();
    editor.commands.toggleBold();
    document.body.getBoundingClientRect();
    await nextTask();
    direct.push(performance.now() - t0);
    await painted();
  }
  const words = editor.state.doc.textContent.trim().split(/\s+/).length;
  return { words, toolbarMedianMs: median(viaToolbar.slice(10)), toolbarP95Ms: p95(viaToolbar.slice(10)), directMedianMs: median(direct.slice(10)), idleTaskMedianMs: median(idle.slice(10)) };
}

async function run() {
  loadStartupFonts();
  const editor = await openEditor();
  const startupLinks = fontLinks();
  const pick = await picker();
  const cmd = await command(editor);
  return { startupLinks, ...pick, ...cmd };
}

(window as unknown as { runFontBench: () => Promise<unknown> }).runFontBench = run;
