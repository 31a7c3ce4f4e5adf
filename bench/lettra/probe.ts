// Where a keystroke's time goes in a large document, in the real engine: the same body
// in a plain contenteditable, in a bare editor with Lettra's extensions and in Lettra's
// whole surface; per keystroke the script part, the layout it forces and the rest until
// painted, and every attribute written outside the typed paragraph.
// With ?variant=save, where a save with nothing kept spends its serialisation instead.
// ?variant=open splits an open into its steps, ?variant=append times adding blocks to the
// end of a long document; the whole surface also reports how long a body opened in runs
// takes to be whole and how far apart the frames were meanwhile. ?styles= tries styles on
// the page's blocks once the body is whole (styleRounds).
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { createDocument, Editor } from '@tiptap/core';
import { DOMParser as PMDOMParser, DOMSerializer, Fragment, type Node as PMNode } from '@tiptap/pm/model';
import { splitTopLevelBlocks } from '../../web/editor-kit/htmlBlocks';
import { EditorState } from '@tiptap/pm/state';
import { EditorView } from '@tiptap/pm/view';
import { documentHtml, escapedDocumentHtml, escapedTwice } from '../../web/editor-kit/documentHtml';
import { lettraExtensions } from '../../web/lettra/extensions';
import { DocumentEditor } from '../../web/lettra/DocumentEditor';
import type { LettraDocument } from '../../web/documents/types';
import { body } from './largeBody.mjs';
import '../../web/shell/base.css';
import '../../web/shell/shell.css';

const painted = () => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));
const params = new URLSearchParams(location.search);

async function keystrokes(target: HTMLElement) {
  const out: unknown[] = [];
  const attrs = new Map<string, number>();
  const observer = new MutationObserver((records) => {
    for (const r of records) {
      if (r.type !== 'attributes') continue;
      const el = r.target as Element;
      const key = `${el.tagName.toLowerCase()}.${String(el.className).slice(0, 40)} @${r.attributeName}`;
      attrs.set(key, (attrs.get(key) ?? 0) + 1);
    }
  });
  observer.observe(document.documentElement, { subtree: true, attributes: true });
  for (let i = 0; i < 4; i++) {
    const t0 = performance.now();
    document.execCommand('insertText', false, 'x');
    const exec = performance.now() - t0;
    await Promise.resolve();
    await new Promise((r) => setTimeout(r, 0));
    const script = performance.now() - t0;
    const l0 = performance.now();
    void target.offsetHeight;
    const layout = performance.now() - l0;
    await painted();
    out.push({ exec: Math.round(exec), script: Math.round(script), layout: Math.round(layout), total: Math.round(performance.now() - t0) });
  }
  observer.disconnect();
  return { keys: out, attrs: Object.fromEntries(attrs) };
}

// Where a cold save's serialisation goes (?variant=save): one getHTML(), a pass a
// block split into building the DOM and reading its HTML, and documentHtml and
// escapedDocumentHtml as they run, each with nothing kept.
async function saveProbe(html: string) {
  const time = (run: () => void) => {
    const t0 = performance.now();
    run();
    return Math.round(performance.now() - t0);
  };
  const host = document.createElement('div');
  document.getElementById('root')!.append(host);
  const editor = new Editor({ element: host, extensions: lettraExtensions(), content: html });
  await painted();
  const { doc } = editor.state;
  const serializer = DOMSerializer.fromSchema(editor.schema);
  const box = document.implementation.createHTMLDocument().createElement('div');
  let whole = '';
  const getHTML = time(() => (whole = editor.getHTML()));
  const escapeWhole = time(() => escapedTwice(whole));
  let build = 0;
  let read = 0;
  const perBlock = time(() =>
    doc.forEach((node) => {
      const t0 = performance.now();
      box.appendChild(serializer.serializeFragment(Fragment.from(node)));
      const t1 = performance.now();
      void box.innerHTML;
      box.replaceChildren();
      build += t1 - t0;
      read += performance.now() - t1;
    }),
  );
  const getHTMLAgain = time(() => editor.getHTML());
  let ours = '';
  const documentHtmlMs = time(() => (ours = documentHtml(editor)));
  const escapeBlocksMs = time(() => escapedDocumentHtml(editor));
  editor.destroy();
  return {
    variant: 'save',
    bytes: html.length,
    blocks: doc.childCount,
    getHTML,
    getHTMLAgain,
    escapeWhole,
    perBlock: { total: perBlock, build: Math.round(build), read: Math.round(read) },
    documentHtml: documentHtmlMs,
    escapedDocumentHtml: escapeBlocksMs,
    same: ours === whole,
  };
}

// Where an open's time goes (?variant=open): the engine's HTML parse, the editor's
// parse of that into its document, drawing the document, its layout and paint, beside
// the same HTML put into a contenteditable.
async function openProbe(html: string) {
  const root = document.getElementById('root')!;
  const phases: Record<string, number> = {};
  let last = performance.now();
  const mark = (name: string) => {
    const now = performance.now();
    phases[name] = Math.round(now - last);
    last = now;
  };
  const host = document.createElement('div');
  host.className = 'page';
  root.append(host);
  const editor = new Editor({ element: host, extensions: lettraExtensions(), content: '' });
  mark('editor');
  const parsed = new window.DOMParser().parseFromString(`<body>${html}</body>`, 'text/html').body;
  mark('engineParse');
  const doc = PMDOMParser.fromSchema(editor.schema).parse(parsed);
  mark('editorParse');
  const state = EditorState.create({ doc, plugins: editor.state.plugins });
  mark('state');
  for (const plugin of state.plugins) {
    const decorations = plugin.props.decorations;
    if (!decorations) continue;
    decorations.call(plugin, state);
    mark(`decorations ${(plugin as unknown as { key: string }).key}`);
  }
  const bareHost = document.createElement('div');
  bareHost.className = 'page';
  root.append(bareHost);
  const bare = new EditorView(bareHost, { state: EditorState.create({ doc }) });
  mark('bareDraw');
  void bareHost.offsetHeight;
  mark('bareLayout');
  await painted();
  mark('barePaint');
  bare.destroy();
  bareHost.remove();
  await painted();
  last = performance.now();
  // Time spent in each node view and each toDOM while drawing.
  const spent: Record<string, number> = {};
  const counted = <F extends (...a: never[]) => unknown>(name: string, f: F): F =>
    ((...a: Parameters<F>) => {
      const t0 = performance.now();
      try {
        return f(...a);
      } finally {
        spent[name] = (spent[name] ?? 0) + performance.now() - t0;
      }
    }) as F;
  for (const [name, type] of [...Object.entries(editor.schema.nodes), ...Object.entries(editor.schema.marks)]) {
    const spec = type.spec as { toDOM?: (...a: never[]) => unknown };
    if (spec.toDOM) spec.toDOM = counted(`toDOM ${name}`, spec.toDOM);
  }
  const views = (editor.view as unknown as { nodeViews: Record<string, (...a: never[]) => unknown> }).nodeViews;
  for (const name of Object.keys(views)) views[name] = counted(`nodeView ${name}`, views[name]);
  editor.view.updateState(state);
  mark('draw');
  for (const [name, ms] of Object.entries(spent)) phases[name] = Math.round(ms);
  void host.offsetHeight;
  mark('layout');
  await painted();
  mark('paint');
  editor.destroy();
  host.remove();
  await painted();
  last = performance.now();
  const plain = document.createElement('div');
  plain.contentEditable = 'true';
  root.append(plain);
  plain.innerHTML = html;
  mark('plainInnerHTML');
  void plain.offsetHeight;
  mark('plainLayout');
  await painted();
  mark('plainPaint');
  return { variant: 'open', bytes: html.length, blocks: doc.childCount, phases };
}

// What adding a run of blocks to the end of a long document costs (?variant=append):
// the state's transaction, the view's update and the layout after, for an editor with
// Lettra's extensions and for a bare view of the same schema.
async function appendProbe(html: string) {
  const root = document.getElementById('root')!;
  const runs = splitTopLevelBlocks(html, 32 * 1024);
  const out: Record<string, string> = {};
  for (const kind of ['lettra', 'bare']) {
    const host = document.createElement('div');
    host.className = 'page';
    root.append(host);
    const editor = new Editor({ element: host, extensions: lettraExtensions(), content: '' });
    const first = createDocument(runs.slice(0, runs.length - 10).join(''), editor.schema);
    let view: EditorView = editor.view;
    if (kind === 'bare') {
      editor.destroy();
      view = new EditorView(host, { state: EditorState.create({ doc: first }) });
    } else view.updateState(EditorState.create({ doc: first, plugins: editor.state.plugins }));
    await painted();
    const rows: string[] = [];
    for (const run of runs.slice(-10)) {
      const nodes: PMNode[] = [];
      createDocument(run, view.state.schema).forEach((n) => nodes.push(n));
      const t0 = performance.now();
      const tr = view.state.tr.insert(view.state.doc.content.size, nodes);
      const next = view.state.apply(tr);
      const t1 = performance.now();
      view.updateState(next);
      const t2 = performance.now();
      void host.offsetHeight;
      const t3 = performance.now();
      await painted();
      rows.push(`${Math.round(t1 - t0)}/${Math.round(t2 - t1)}/${Math.round(t3 - t2)}/${Math.round(performance.now() - t3)}`);
    }
    out[kind] = rows.join(' ');
    view.destroy();
    host.remove();
  }
  const plain = document.createElement('div');
  plain.contentEditable = 'true';
  root.append(plain);
  plain.innerHTML = runs.slice(0, runs.length - 10).join('');
  await painted();
  const rows: string[] = [];
  for (const run of runs.slice(-10)) {
    const t0 = performance.now();
    plain.insertAdjacentHTML('beforeend', run);
    const t1 = performance.now();
    void plain.offsetHeight;
    const t2 = performance.now();
    await painted();
    rows.push(`0/${Math.round(t1 - t0)}/${Math.round(t2 - t1)}/${Math.round(performance.now() - t2)}`);
  }
  out.plain = rows.join(' ');
  plain.remove();
  return { variant: 'append', bytes: html.length, apply_update_layout_paint: out };
}

// Styles tried on the page's blocks (?styles=none,visibility,contain), in turn in the same
// page, two rounds each: the keystrokes, and the same one-character change made to the last
// text node directly and laid out, which is the engine's layout without its editing.
const TRIED_STYLES: Record<string, string> = {
  none: '',
  visibility: '.page .ProseMirror > * { content-visibility: auto; contain-intrinsic-size: auto 24px; }',
  contain: '.page .ProseMirror > * { contain: layout style; }',
  block: '.page { display: block; }',
  flat: '.ed-scroll { display: block; } .ed-scroll > .page { margin: 0 auto; }',
  flatall: '.ed-scroll { display: block; } .ed-scroll > .page { margin: 0 auto; display: block; }',
  nocontain: '.ed-scroll { contain: none; }',
  bidi: '.page :is(p, h1, h2, h3) { unicode-bidi: normal; }',
  li: '.page li { text-align: match-parent; }',
};

async function styleRounds(target: HTMLElement) {
  const style = document.createElement('style');
  document.head.append(style);
  const rows: Record<string, string[]> = {};
  for (let round = 0; round < 2; round++) {
    for (const name of (params.get('styles') || 'none,visibility').split(',')) {
      style.textContent = TRIED_STYLES[name] ?? '';
      await painted();
      await painted();
      await new Promise((r) => setTimeout(r, 300));
      const keys = (await keystrokes(target)).keys as { total: number; exec: number }[];
      let text: Node = target.lastElementChild!;
      while (text.lastChild) text = text.lastChild;
      const direct: number[] = [];
      for (let i = 0; i < 3; i++) {
        const t0 = performance.now();
        (text as Text).appendData('y');
        void target.offsetHeight;
        direct.push(Math.round(performance.now() - t0));
        await painted();
      }
      (rows[name] ??= []).push(`keys total(insertText) ${keys.map((k) => `${k.total}(${k.exec})`).join(' ')}; direct change laid out ${direct.join(' ')}`);
    }
  }
  style.remove();
  return rows;
}

export async function probe() {
  const html = body(Number(params.get('mb') ?? 5) * 1024 * 1024);
  const variant = params.get('variant') ?? 'ours';
  if (variant === 'save') return saveProbe(html);
  if (variant === 'open') return openProbe(html);
  if (variant === 'append') return appendProbe(html);
  const root = document.getElementById('root')!;
  const t0 = performance.now();
  let target: HTMLElement;
  if (variant === 'plain') {
    target = document.createElement('div');
    target.contentEditable = 'true';
    target.innerHTML = html;
    root.append(target);
    target.focus();
    const sel = getSelection()!;
    sel.selectAllChildren(target);
    sel.collapseToEnd();
  } else if (variant === 'bare') {
    const host = document.createElement('div');
    host.className = 'page';
    root.append(host);
    const editor = new Editor({ element: host, extensions: lettraExtensions(), content: html, autofocus: 'end' });
    target = editor.view.dom as HTMLElement;
  } else {
    const doc: LettraDocument = { id: 'dprobe', kind: 'lettra', preset: 'document', title: 'Probe', updated: 0, path: null, cloud: false, body: html, meta: {} };
    root.style.height = '100vh';
    root.style.display = 'flex';
    root.style.flexDirection = 'column';
    createRoot(root).render(createElement(DocumentEditor, { doc, onBack: () => {}, onOpenDoc: () => {} }));
    while (!document.querySelector('.page .ProseMirror')) await new Promise((r) => setTimeout(r, 5));
    target = document.querySelector('.page .ProseMirror') as HTMLElement;
  }
  await painted();
  const openMs = performance.now() - t0;
  // A long body opens in runs: until its last heading is in, the frames' spacing.
  const lastHeading = [...html.matchAll(/<h2>([^<]*)<\/h2>/g)].at(-1)?.[1];
  const gaps: number[] = [];
  let previous = performance.now();
  for (;;) {
    const headings = target.querySelectorAll(':scope > h2');
    if (variant !== 'ours' || headings[headings.length - 1]?.textContent === lastHeading) break;
    await new Promise((r) => requestAnimationFrame(r));
    const now = performance.now();
    gaps.push(now - previous);
    previous = now;
  }
  const wholeMs = performance.now() - t0;
  gaps.sort((a, b) => a - b);
  const frames = { count: gaps.length, median: Math.round(gaps[gaps.length >> 1] ?? 0), p90: Math.round(gaps[Math.floor(gaps.length * 0.9)] ?? 0), max: Math.round(gaps.at(-1) ?? 0) };
  await new Promise((r) => setTimeout(r, 1500));
  if (params.has('styles')) return { variant, bytes: html.length, openMs: Math.round(openMs), wholeMs: Math.round(wholeMs), styles: await styleRounds(target) };
  return { variant, bytes: html.length, openMs: Math.round(openMs), wholeMs: Math.round(wholeMs), frames, turns: (window as unknown as { __split?: string[] }).__split?.join(' '), ...(await keystrokes(target)) };
}

