// HTML as the exports read and write it: parsed only into an inert document, never
// into the live page, and text escaped for the few characters markup gives meaning to.

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

export function parseInert(html: string): HTMLElement {
  // A document made by DOMParser runs no script and loads nothing.
  const parsed = new DOMParser().parseFromString(typeof html === 'string' ? html : '', 'text/html');
  return parsed.body;
}

export const ELEMENT_NODE = 1;
export const TEXT_NODE = 3;
