// Cold start and memory of the real program under Xvfb.
//   Cold start: exec until `main` is mapped (its page has loaded and called `ready`),
//   against WebKitGTK's MiniBrowser from exec until a copy of the same dist/ has fired
//   its load event; alternated runs, medians compared.
//   Memory: PSS of the whole process tree once all seven windows' pages have loaded.
// Usage: node bench/spine/startup.mjs <marlune binary> <dist folder> [runs]
import { spawn } from 'node:child_process';
import { cp, readFile, readdir, writeFile } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { makeProfile, startDisplay, waitFor } from '../../e2e/harness.mjs';

const [bin, dist, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 5);
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const display = await startDisplay();
const env = (profile) => ({ ...process.env, ...display.env, ...profile.env });

// Announces every window the window manager starts managing, with its role.
function watchClients(onRole) {
  const spy = spawn('xprop', ['-root', '-spy', '_NET_CLIENT_LIST'], { env: { ...process.env, ...display.env } });
  const seen = new Set();
  spy.stdout.on('data', async (chunk) => {
    for (const id of String(chunk).match(/0x[0-9a-f]+/g) ?? []) {
      if (seen.has(id)) continue;
      seen.add(id);
      spawn('xprop', ['-id', id, 'WM_WINDOW_ROLE'], { env: { ...process.env, ...display.env } }).stdout.on('data', (d) => {
        const role = /"(.*)"/.exec(String(d))?.[1];
        if (role) onRole(role);
      });
    }
  });
  return spy;
}

function kill(child) {
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {}
}

async function marluneOnce() {
  const profile = await makeProfile();
  let mappedAt;
  const spy = watchClients((role) => role === 'main' && (mappedAt ??= performance.now()));
  await new Promise((r) => setTimeout(r, 300));
  const t0 = performance.now();
  const child = spawn(bin, [], { env: env(profile), detached: true, stdio: 'ignore' });
  await waitFor(() => mappedAt, { timeout: 60_000, interval: 5, message: 'main mapped' });
  const ms = mappedAt - t0;
  let pss;
  if (measureMemory) {
    await new Promise((r) => setTimeout(r, 8000)); // the hidden windows' pages load after main's
    pss = await treePss(child.pid);
  }
  kill(child);
  spy.kill();
  await profile.remove();
  return { ms, pss };
}
let measureMemory = false;

async function treePss(root) {
  const children = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {}
  }
  const rows = [];
  const walk = async (pid) => {
    try {
      const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8');
      const comm = (await readFile(`/proc/${pid}/comm`, 'utf8')).trim();
      rows.push({ pid, comm, kb: Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]) });
    } catch {}
    for (const child of children.get(pid) ?? []) await walk(child);
  };
  await walk(root);
  return rows;
}

async function miniBrowserOnce(copy) {
  const profile = await makeProfile();
  let loadedAt;
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://x');
    if (url.pathname === '/__loaded') {
      loadedAt ??= performance.now();
      res.end();
      return;
    }
    try {
      const file = path.join(copy, url.pathname === '/' ? 'index.html' : url.pathname);
      const type = file.endsWith('.js') ? 'text/javascript' : file.endsWith('.css') ? 'text/css' : file.endsWith('.html') ? 'text/html' : file.endsWith('.png') ? 'image/png' : 'application/octet-stream';
      // Read before the head is sent: a missing file still answers 404.
      const data = await readFile(file);
      res.writeHead(200, { 'Content-Type': type });
      res.end(data);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const t0 = performance.now();
  const child = spawn(MINIBROWSER, [url], { env: env(profile), detached: true, stdio: 'ignore' });
  await waitFor(() => loadedAt, { timeout: 60_000, interval: 5, message: 'MiniBrowser load' });
  const ms = loadedAt - t0;
  kill(child);
  server.close();
  await profile.remove();
  return { ms };
}

try {
  const copy = path.join((await makeProfile()).root, 'dist');
  await cp(dist, copy, { recursive: true });
  const index = path.join(copy, 'index.html');
  // A file of its own, not an inline script: the page's policy runs only its own scripts.
  await writeFile(path.join(copy, '__loaded.js'), "addEventListener('load', () => fetch('/__loaded'));\n");
  await writeFile(index, (await readFile(index, 'utf8')).replace('</head>', '<script src="./__loaded.js"></script></head>'));
  const ours = [];
  const theirs = [];
  await marluneOnce(); // warm the page cache for both programs' libraries
  await miniBrowserOnce(copy);
  for (let i = 0; i < runs; i++) {
    ours.push((await marluneOnce()).ms);
    theirs.push((await miniBrowserOnce(copy)).ms);
  }
  console.log(`cold start, exec to main loaded and mapped: median ${median(ours).toFixed(0)} ms  [${ours.map((x) => x.toFixed(0)).join(', ')}]`);
  console.log(`MiniBrowser, exec to the same page loaded:  median ${median(theirs).toFixed(0)} ms  [${theirs.map((x) => x.toFixed(0)).join(', ')}]`);
  console.log(`ratio: ${(median(ours) / median(theirs)).toFixed(2)} (goal <= 1.3)`);

  measureMemory = true;
  const { pss } = await marluneOnce();
  const total = pss.reduce((a, r) => a + r.kb, 0);
  for (const r of pss) console.log(`  ${r.comm.padEnd(22)} pid ${String(r.pid).padEnd(8)} ${(r.kb / 1024).toFixed(1)} MB`);
  console.log(`memory, whole tree with all seven windows loaded: ${(total / 1024).toFixed(0)} MB PSS (goal <= 500)`);
} finally {
  await display.stop();
}
