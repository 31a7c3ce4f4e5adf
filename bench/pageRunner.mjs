// Runs a benchmark page in WebKitGTK: serves its built folder on loopback, starts a
// private Xvfb display and MiniBrowser through WebKitWebDriver, calls the page's
// window[fn]() and answers what it resolves with. Everything it started is stopped.
import { spawn } from 'node:child_process';
import { createServer, request } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const miniBrowser = process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

/**
 * @param {{ dist: string, fn: string, query?: string, timeoutMs?: number }} page the built
 *   folder, the name of the page's bench function, the query of its address ("" or "?…")
 *   and how long the function may take (280 s unless told)
 */
export async function runPageBench({ dist, fn, query = '', timeoutMs = 280_000 }) {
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

  const children = [];
  const stopAll = () => children.forEach((c) => c.kill());
  process.on('exit', stopAll);
  try {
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
    children.push(
      spawn('WebKitWebDriver', [`--port=${driverPort}`, '--host=127.0.0.1'], {
        stdio: 'ignore',
        env: { ...process.env, DISPLAY: display, WEBKIT_A11Y_BUS_ADDRESS: '' },
      }),
    );

    // node:http rather than fetch, whose answer headers must come within 300 s.
    const wd = (method, path, body) =>
      new Promise((resolve, reject) => {
        const req = request(
          { host: '127.0.0.1', port: driverPort, path, method, headers: { 'Content-Type': 'application/json' }, timeout: timeoutMs + 20_000 },
          (res) => {
            let text = '';
            res.setEncoding('utf8');
            res.on('data', (chunk) => (text += chunk));
            res.on('end', () => {
              try {
                const json = JSON.parse(text);
                if (res.statusCode >= 300) reject(new Error(JSON.stringify(json.value)));
                else resolve(json.value);
              } catch (err) {
                reject(err);
              }
            });
          },
        );
        req.on('timeout', () => req.destroy(new Error(`no answer to ${method} ${path}`)));
        req.on('error', reject);
        req.end(body ? JSON.stringify(body) : undefined);
      });
    // The driver takes a moment to listen: ask until it answers.
    for (let tries = 0; ; tries++) {
      try {
        await wd('GET', '/status');
        break;
      } catch (err) {
        if (tries > 300) throw err;
        await new Promise((r) => setTimeout(r, 100));
      }
    }

    const session = await wd('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } },
    });
    const sid = session.sessionId;
    await wd('POST', `/session/${sid}/timeouts`, { script: timeoutMs });
    await wd('POST', `/session/${sid}/url`, { url: `http://127.0.0.1:${pagePort}/index.html${query}` });
    const result = await wd('POST', `/session/${sid}/execute/async`, {
      script: `const done = arguments[arguments.length - 1]; window[${JSON.stringify(fn)}]().then(done, (e) => done({ error: String(e) }));`,
      args: [],
    });
    await wd('DELETE', `/session/${sid}`).catch(() => {});
    return result;
  } finally {
    server.close();
    stopAll();
  }
}
