/**
 * A loopback stand-in for the public web-font service, so no page of a test waits
 * on an unreachable address (a hanging stylesheet keeps a page's load event from
 * firing). It answers at once and logs every request.
 *
 *   startFontService() -> FontService: {
 *     url                 base address, e.g. http://127.0.0.1:40123 (no trailing "/")
 *     requests            every request in order: { path, family } (family for /css2 only)
 *     familiesRequested() the family of each /css2 request, in order
 *     stop()
 *   }
 *
 * /css2?family=Name:wght@400;700&display=swap answers font-face rules, one per
 * weight, for a few families backed by Debian's DejaVu faces; any other family gets
 * an empty stylesheet. /files/<name> serves those faces.
 */
import http from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

const FONT_DIR = '/usr/share/fonts/truetype/dejavu';
const FACES = {
  sans: { regular: 'DejaVuSans.ttf', bold: 'DejaVuSans-Bold.ttf' },
  serif: { regular: 'DejaVuSerif.ttf', bold: 'DejaVuSerif-Bold.ttf' },
  mono: { regular: 'DejaVuSansMono.ttf', bold: 'DejaVuSansMono-Bold.ttf' },
};
const FAMILIES = {
  Inter: 'sans',
  Roboto: 'sans',
  'Open Sans': 'sans',
  Lora: 'serif',
  'Playfair Display': 'serif',
  'JetBrains Mono': 'mono',
};
const SERVED_FILES = new Set(Object.values(FACES).flatMap((f) => [f.regular, f.bold]));

function css(base, family, weights) {
  const kind = FAMILIES[family];
  if (!kind) return `/* no faces for ${family} */\n`;
  return weights
    .map((w) => {
      const file = Number(w) >= 600 ? FACES[kind].bold : FACES[kind].regular;
      return `@font-face {\n  font-family: '${family}';\n  font-style: normal;\n  font-weight: ${w};\n  font-display: swap;\n  src: url(${base}/files/${file}) format('truetype');\n}\n`;
    })
    .join('');
}

export async function startFontService() {
  const requests = [];
  let base = '';
  const server = http.createServer(async (req, res) => {
    const address = new URL(req.url, 'http://127.0.0.1');
    const headers = { 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' };
    try {
      if (address.pathname === '/css2') {
        // "Name:wght@400;500" with "+" for blanks, as the page writes it.
        const spec = address.searchParams.get('family') ?? '';
        const [family, axis = ''] = spec.split(':');
        requests.push({ path: req.url, family });
        const weights = axis.startsWith('wght@') ? axis.slice(5).split(';') : ['400'];
        res.writeHead(200, { ...headers, 'Content-Type': 'text/css; charset=utf-8' });
        res.end(css(base, family, weights));
        return;
      }
      requests.push({ path: req.url, family: null });
      const name = address.pathname.startsWith('/files/') ? path.basename(address.pathname) : '';
      if (SERVED_FILES.has(name)) {
        const bytes = await readFile(path.join(FONT_DIR, name));
        res.writeHead(200, { ...headers, 'Content-Type': 'font/ttf' });
        res.end(bytes);
        return;
      }
      res.writeHead(404, headers);
      res.end();
    } catch {
      res.writeHead(404, headers);
      res.end();
    }
  });
  // Never what keeps a test process alive: launches that end by themselves are not always stopped.
  server.on('connection', (socket) => socket.unref());
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  server.unref();
  base = `http://127.0.0.1:${server.address().port}`;
  return {
    url: base,
    requests,
    familiesRequested: () => requests.filter((r) => r.family !== null).map((r) => r.family),
    stop: () =>
      new Promise((resolve) => {
        server.closeAllConnections?.();
        server.close(() => resolve());
      }),
  };
}
