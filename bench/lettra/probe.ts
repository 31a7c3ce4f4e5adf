// Where a keystroke's time goes in a large document, in the real engine: the same body
// in a plain contenteditable, in a bare editor with Lettra's extensions and in Lettra's
// whole surface; per keystroke the script part, the layout it forces and the rest until
// painted, and every attribute written outside the typed paragraph.
// With ?variant=save, where a save with nothing kept spends its serialisation instead.
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { Editor } from '@tiptap/core';
import { DOMSerializer, Fragment } from '@tiptap/pm/model';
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

export async function probe() {
  const html = body(Number(params.get('mb') ?? 5) * 1024 * 1024);
  const variant = params.get('variant') ?? 'ours';
  if (variant === 'save') return saveProbe(html);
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
  await new Promise((r) => setTimeout(r, 1500));
  return { variant, bytes: html.length, openMs: Math.round(openMs), ...(await keystrokes(target)) };
}

