// Serves the benchmark page and a font service stand-in on loopback and runs the
// page in WebKitGTK (MiniBrowser through WebKitWebDriver, on a private Xvfb
// display); prints the figures.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startFontService } from '../../e2e/fontService.mjs';

const dist = fileURLToPath(new URL('./dist/', import.meta.url));
const miniBrowser = process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

const server = createServer(async (req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^\/+/, '');
  try {
    const data = await readFile(join(dist, path || 'index.html'));
    res.writeHead(200, { 'Content-Type': types[extname(path || 'index.html')] ?? 'application/octet-stream' });
    res.end(data);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const pagePort = server.address().port;
const fonts = await startFontService();

const children = [];
const start = (cmd, args, env = {}) => {
  const child = spawn(cmd, args, { stdio: 'ignore', env: { ...process.env, ...env } });
  children.push(child);
  return child;
};
const stopAll = () => children.forEach((c) => c.kill());
process.on('exit', stopAll);

// Xvfb picks a free display itself and reports its number on fd 3.
const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x900x24', '-nolisten', 'tcp'], {
  stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
});
children.push(xvfb);
const display = await new Promise((resolve, reject) => {
  let text = '';
  xvfb.stdio[3].on('data', (chunk) => {
    text += chunk;
    if (text.includes('\n')) resolve(`:${text.trim()}`);
  });
  xvfb.on('exit', () => reject(new Error('Xvfb did not start')));
});
const driverPort = await new Promise((resolve) => {
  const probe = createServer().listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});
start('WebKitWebDriver', [`--port=${driverPort}`, '--host=127.0.0.1'], { DISPLAY: display, WEBKIT_A11Y_BUS_ADDRESS: '' });
await new Promise((r) => setTimeout(r, 1500));

const wd = async (method, path, body) => {
  const res = await fetch(`http://127.0.0.1:${driverPort}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body ? JSON.stringify(body) : undefined,
    signal: AbortSignal.timeout(300_000),
  });
  const json = await res.json();
  if (!res.ok) throw new Error(JSON.stringify(json.value));
  return json.value;
};

let code = 0;
try {
  const session = await wd('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } },
  });
  const sid = session.sessionId;
  await wd('POST', `/session/${sid}/timeouts`, { script: 280_000 });
  await wd('POST', `/session/${sid}/url`, { url: `http://127.0.0.1:${pagePort}/index.html?fonts=${encodeURIComponent(fonts.url)}${process.argv.includes('--small') ? '&small' : ''}` });
  const result = await wd('POST', `/session/${sid}/execute/async`, {
    script: 'const done = arguments[arguments.length - 1]; window.runFontBench().then(done, (e) => done({ error: String(e) }));',
    args: [],
  });
  await wd('DELETE', `/session/${sid}`).catch(() => {});
  const asked = fonts.familiesRequested();
  result.serviceRequests = asked.length;
  result.familiesAskedTwice = asked.filter((f, i) => asked.indexOf(f) !== i);
  console.log(JSON.stringify(result, null, 2));
  if (result.error) code = 1;
  else {
    console.log(
      `font picker: click to panel painted median ${result.openMedianMs.toFixed(1)} ms, p95 ${result.openP95Ms.toFixed(1)} ms (an idle frame ${result.idleFrameMedianMs.toFixed(1)} ms), ` +
        `click to panel laid out ${result.laidOutMedianMs.toFixed(1)} ms (the same rows built by hand ${result.plainListLaidOutMs.toFixed(1)} ms; goal < 50); ` +
        `${result.stylesheetsAtFirstOpen} stylesheets at first opening (goal <= ~25), ` +
        `${result.stylesheetsAfterScrollingToEnd} after scrolling to the end; ${result.serviceRequests} requests, ` +
        `${result.familiesAskedTwice.length} repeated`,
    );
    console.log(
      `toolbar Bold in ${result.words} words: click to editor updated median ${result.toolbarMedianMs.toFixed(1)} ms, ` +
        `p95 ${result.toolbarP95Ms.toFixed(1)} ms (the command alone ${result.directMedianMs.toFixed(1)} ms, an idle task ${result.idleTaskMedianMs.toFixed(1)} ms; goal < 16)`,
    );
  }
} catch (err) {
  console.error(err);
  code = 1;
} finally {
  server.close();
  await fonts.stop();
  stopAll();
}
process.exit(code);
