// Timings of the exports in the real engine: Markdown, text and slides of a 2 MB
// body, and CSV of a 5,000 x 10 sheet with formulas, each also at four times the size.
import { htmlToMarkdown } from '../../web/documents/markdown';
import { htmlToText } from '../../web/documents/plainText';
import { htmlToSlides } from '../../web/documents/deckExports';
import { sheetToCsv } from '../../web/documents/sheetExports';
import type { SheetBody } from '../../web/documents/types';

const WORDS = 'the harbour morning letter waited eleven years grey broke over with came she had read'.split(' ');
const words = (n: number, seed: number) => Array.from({ length: n }, (_, i) => WORDS[(seed * 7 + i * 3) % WORDS.length]).join(' ');

function block(i: number): string {
  switch (i % 8) {
    case 0:
      return `<h2>${words(4, i)}</h2>`;
    case 1:
      return `<p>${words(30, i)} <strong>${words(3, i + 1)}</strong> <em>${words(2, i)}</em> <a target="_blank" rel="noopener noreferrer nofollow" href="https://example.com/${i}">${words(2, i)}</a>.</p>`;
    case 2:
      return `<ul><li><p>${words(8, i)}</p></li><li><p>${words(6, i + 2)}</p></li></ul>`;
    case 3:
      return `<blockquote><p>${words(20, i)}<br>${words(10, i)}</p></blockquote>`;
    case 4:
      return `<pre><code>const x${i} = &lt;${words(5, i)}&gt;;</code></pre>`;
    case 5:
      return `<ol><li><p>${words(5, i)}</p></li><li><p>${words(5, i + 1)}</p></li></ol>`;
    case 6:
      return `<h3>${words(3, i)}</h3>`;
    default:
      return `<p>${words(40, i)} &amp; <code>${words(1, i)}</code></p>`;
  }
}

function body(bytes: number): string {
  const parts: string[] = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const b = block(i);
    parts.push(b);
    size += b.length;
  }
  return parts.join('');
}

function sheet(rows: number): SheetBody {
  const cells: Record<string, string> = {};
  for (let r = 1; r <= rows; r++) {
    cells[`A${r}`] = String(r);
    cells[`B${r}`] = `Item ${r}, "boxed"`;
    cells[`C${r}`] = String((r * 37) % 101);
    cells[`D${r}`] = `=A${r}*C${r}`;
    cells[`E${r}`] = r === 1 ? '=D1' : `=E${r - 1}+D${r}`;
    cells[`F${r}`] = `=ROUND(D${r}/7,2)`;
    cells[`G${r}`] = `=IF(C${r}>50,"high","low")`;
    cells[`H${r}`] = `=SUM(A${r}:D${r})`;
    cells[`I${r}`] = `=MAX(C${r},F${r})`;
    cells[`J${r}`] = `=CONCAT(B${r},G${r})`;
  }
  return { cols: 10, rows, colWidths: Array(10).fill(116), rowHeights: Array(rows).fill(30), cells };
}

function median(run: () => unknown, times = 5): number {
  const samples: number[] = [];
  for (let i = 0; i < times; i++) {
    const t0 = performance.now();
    run();
    samples.push(performance.now() - t0);
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}

declare global {
  interface Window {
    runExportsBench: () => Promise<unknown>;
  }
}

window.runExportsBench = async () => {
  const html1 = body(2 << 20);
  const html4 = body(8 << 20);
  const sheet1 = sheet(5000);
  const sheet4 = sheet(20000);
  const pair = (name: string, one: () => unknown, four: () => unknown) => {
    one();
    const x1 = median(one);
    const x4 = median(four);
    return { name, x1, x4, ratio: x4 / x1 };
  };
  const csv = sheetToCsv(sheet1);
  return {
    bodyBytes: [html1.length, html4.length],
    csvCheck: csv.split('\r\n')[1],
    results: [
      // What parsing alone costs, the floor of the three converters of HTML.
      pair('parse only 2 MB', () => new DOMParser().parseFromString(html1, 'text/html'), () => new DOMParser().parseFromString(html4, 'text/html')),
      pair('htmlToMarkdown 2 MB', () => htmlToMarkdown(html1), () => htmlToMarkdown(html4)),
      pair('htmlToText 2 MB', () => htmlToText(html1), () => htmlToText(html4)),
      pair('htmlToSlides 2 MB', () => htmlToSlides(html1), () => htmlToSlides(html4)),
      pair('sheetToCsv 5,000 x 10 with formulas', () => sheetToCsv(sheet1), () => sheetToCsv(sheet4)),
    ],
  };
};
