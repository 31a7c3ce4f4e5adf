// Where a keystroke's time goes in a large document, in the real engine: the same body
// in a plain contenteditable, in a bare editor with Lettra's extensions and in Lettra's
// whole surface; per keystroke the script part, the layout it forces and the rest until
// painted, and every attribute written outside the typed paragraph.
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { Editor } from '@tiptap/core';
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

export async function probe() {
  const html = body(Number(params.get('mb') ?? 5) * 1024 * 1024);
  const variant = params.get('variant') ?? 'ours';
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

