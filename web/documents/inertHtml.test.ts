import { describe, expect, it, vi } from 'vitest';
import { escapeHtml } from './inertHtml';
import { htmlToMarkdown } from './markdown';
import { htmlToText } from './plainText';
import { htmlToSlides } from './deckExports';

describe('escapeHtml', () => {
  it.each([
    ['a & b', 'a &amp; b'],
    ['<p class="x">', '&lt;p class="x"&gt;'],
    ['&amp;', '&amp;amp;'],
    ["'quotes' \"stay\"", "'quotes' \"stay\""],
  ])('%s', (text, escaped) => {
    expect(escapeHtml(text)).toBe(escaped);
  });
});

describe('the inert parse under every export', () => {
  it('never runs what it parses', () => {
    const seen = vi.fn();
    (window as unknown as { seen: () => void }).seen = seen;
    expect(htmlToMarkdown('<p>a<img src="x" onerror="seen()"></p><script>seen()</script>')).toBe('a![](x)\n\nseen()\n');
    expect(htmlToText('<p>a<img src="x" onerror="seen()"></p>')).toBe('a\n');
    expect(htmlToSlides('<p><img src="x" onerror="seen()">a</p>').slides).toHaveLength(1);
    expect(seen).not.toHaveBeenCalled();
  });
});
