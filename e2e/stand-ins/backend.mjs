/**
 * A stand-in for the backend, on loopback over plain HTTP, for the tests of the account
 * commands. It speaks the part of the backend's REST interface the app uses, checks the
 * headers, parses upload forms as a strict multipart/form-data reader does (parameter
 * values as HTTP quoted strings, where a backslash takes the next character as it
 * is), and keeps everything it received for the test to look at.
 *
 *   As a module: startBackend() -> Backend
 *     Backend: {
 *       url            the REST base, "http://127.0.0.1:<port>/v1" (give it to the app as
 *                      MARLUNE_TEST_BACKEND_API_URL)
 *       elsewhere      "http://127.0.0.1:<port2>", another origin; requests there are kept
 *                      in `strays` (a redirect must never bring the token here)
 *       requests       every request to `url`: { method, path, headers: [[name, value], ...]
 *                      in the order sent, bodyLength, form?: [[name, value | { filename,
 *                      size }], ...], partHeads?: [the raw head of each part, ...] }
 *       strays         requests that reached `elsewhere`, in the same form
 *       files          Map id -> { id, name, bytes (Buffer), permissions, fileId }
 *       reset()        forgets requests, strays and files
 *       stop()
 *     }
 *   As a program: `node e2e/stand-ins/backend.mjs` prints one JSON line {url, elsewhere,
 *     control} and serves until killed. `control` answers GET /requests, /strays, /files
 *     (files without their bytes but with size and sha256) and POST /reset, so tests in
 *     other languages can look.
 *
 * The REST interface (every request must carry X-Appwrite-Project with the deployed
 * project id, else 400 {"message": "Project mismatch"}):
 *   GET /v1/account, by the X-Appwrite-JWT token:
 *     "good-token"         200 {"$id":"u-1001","email":"ada@example.com","name":"Ada Lovelace"}
 *     "no-name-token"      200 {"$id":"u-1002","email":"bo@example.com","name":null}
 *     "refused-token"      401 {"message":"Invalid token"}
 *     "bare-refusal"       401 {}
 *     "html-token"         502 with an HTML page
 *     "redirect-home"      307 to /v1/moved/account (same origin), which answers as "good-token"
 *     "redirect-away"      302 to `elsewhere` + "/v1/account"
 *     "stall-token"        never answers (the request stays open)
 *     "trickle-token"      answers the head of a 200, then never the body
 *     "huge-token"         200, the account of "good-token" padded to 2 MiB, with its length
 *     "endless-token"      200, chunked: the same account padded for as long as the client
 *                          reads, up to 64 MiB
 *     anything else        401 {"message":"Invalid token"}
 *   POST /v1/storage/buckets/hollin/files (multipart/form-data: fileId, file,
 *     permissions[] x3): a token of the two first accounts, else 401 with no body; a
 *     form without fileId or file 400 {"message":"Bad form"}; an id already stored
 *     409 {"message":"A storage file with the requested ID already exists.",
 *     "type":"storage_file_already_exists"}; else 201 {"$id": id, "name": filename,
 *     "sizeOriginal": bytes}.
 *   DELETE /v1/storage/buckets/hollin/files/<id>: 204 when it was stored, else 404
 *     {"message":"The requested file could not be found."}; 401 as for POST.
 */
import http from 'node:http';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const deployment = JSON.parse(readFileSync(new URL('../../config/deployment.json', import.meta.url), 'utf8'));
export const PROJECT = deployment.backendProjectId;

const ACCOUNTS = {
  'good-token': { $id: 'u-1001', email: 'ada@example.com', name: 'Ada Lovelace' },
  'no-name-token': { $id: 'u-1002', email: 'bo@example.com', name: null },
};

function pairs(raw) {
  const out = [];
  for (let i = 0; i < raw.length; i += 2) out.push([raw[i], raw[i + 1]]);
  return out;
}

function header(req, name) {
  const v = req.headers[name.toLowerCase()];
  return Array.isArray(v) ? v[0] : v;
}

// A Content-Disposition (or Content-Type) value: its type, then its parameters. A quoted
// value ends at the first quote not taken by a backslash; a backslash stands for the
// character after it.
function parseParams(value) {
  const params = new Map();
  let i = value.indexOf(';');
  const type = (i < 0 ? value : value.slice(0, i)).trim().toLowerCase();
  while (i >= 0 && i < value.length) {
    i++;
    while (value[i] === ' ' || value[i] === '\t') i++;
    const eq = value.indexOf('=', i);
    if (eq < 0) break;
    const name = value.slice(i, eq).trim().toLowerCase();
    i = eq + 1;
    let text = '';
    if (value[i] === '"') {
      for (i++; i < value.length && value[i] !== '"'; i++) {
        if (value[i] === '\\') i++;
        if (i < value.length) text += value[i];
      }
      if (value[i] !== '"') throw new Error('unterminated quoted string');
      i = value.indexOf(';', i + 1);
    } else {
      const end = value.indexOf(';', i);
      text = (end < 0 ? value.slice(i) : value.slice(i, end)).trim();
      i = end;
    }
    params.set(name, text);
  }
  return { type, params };
}

// multipart/form-data (RFC 7578) -> [{ name, filename?, head, content (Buffer) }, ...];
// throws on a body that does not keep to the form.
function parseForm(contentType, body) {
  const { type, params } = parseParams(contentType);
  const boundary = params.get('boundary');
  if (type !== 'multipart/form-data' || !boundary) throw new Error('not a form');
  const delimiter = Buffer.from(`--${boundary}`);
  const next = Buffer.from(`\r\n--${boundary}`);
  if (body.indexOf(delimiter) !== 0) throw new Error('no first boundary');
  const parts = [];
  let pos = delimiter.length;
  for (;;) {
    if (body.subarray(pos, pos + 4).toString('latin1') === '--\r\n') break;
    if (body.subarray(pos, pos + 2).toString('latin1') !== '\r\n') throw new Error('bad boundary line');
    const headEnd = body.indexOf('\r\n\r\n', pos + 2);
    if (headEnd < 0) throw new Error('no part head');
    const head = body.subarray(pos + 2, headEnd).toString('utf8');
    const end = body.indexOf(next, headEnd + 4);
    if (end < 0) throw new Error('unterminated part');
    let disposition = null;
    for (const line of head.split('\r\n')) {
      const colon = line.indexOf(':');
      if (colon > 0 && line.slice(0, colon).trim().toLowerCase() === 'content-disposition') {
        disposition = parseParams(line.slice(colon + 1));
      }
    }
    if (!disposition || disposition.type !== 'form-data' || !disposition.params.has('name')) {
      throw new Error('part without a form-data name');
    }
    parts.push({
      name: disposition.params.get('name'),
      filename: disposition.params.get('filename'),
      head,
      content: body.subarray(headEnd + 4, end),
    });
    pos = end + next.length;
  }
  if (pos + 4 !== body.length) throw new Error('bytes after the closing boundary');
  return parts;
}

async function readBody(req) {
  const chunks = [];
  for await (const chunk of req) chunks.push(chunk);
  return Buffer.concat(chunks);
}

function json(res, status, value) {
  const body = value === undefined ? '' : JSON.stringify(value);
  res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) });
  res.end(body);
}

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server.address().port));
  });
}

export async function startBackend() {
  const requests = [];
  const strays = [];
  const files = new Map();
  const open = new Set();

  const elsewhereServer = http.createServer(async (req, res) => {
    const body = await readBody(req);
    strays.push({ method: req.method, path: req.url, headers: pairs(req.rawHeaders), bodyLength: body.length });
    json(res, 200, { $id: 'stray', email: 'stray@elsewhere', name: 'Stray' });
  });
  const elsewherePort = await listen(elsewhereServer);
  const elsewhere = `http://127.0.0.1:${elsewherePort}`;

  const server = http.createServer(async (req, res) => {
    const body = await readBody(req);
    const entry = { method: req.method, path: req.url, headers: pairs(req.rawHeaders), bodyLength: body.length };
    requests.push(entry);
    if (header(req, 'x-appwrite-project') !== PROJECT) return json(res, 400, { message: 'Project mismatch' });
    const token = header(req, 'x-appwrite-jwt') ?? '';
    const url = new URL(req.url, 'http://stand-in');

    if (req.method === 'GET' && (url.pathname === '/v1/account' || url.pathname === '/v1/moved/account')) {
      if (url.pathname === '/v1/moved/account') return json(res, 200, ACCOUNTS['good-token']);
      if (ACCOUNTS[token]) return json(res, 200, ACCOUNTS[token]);
      switch (token) {
        case 'bare-refusal': return json(res, 401, {});
        case 'html-token': {
          res.writeHead(502, { 'Content-Type': 'text/html' });
          return res.end('<html><body><h1>502 Bad Gateway</h1></body></html>');
        }
        case 'redirect-home':
          res.writeHead(307, { Location: '/v1/moved/account', 'Content-Length': 0 });
          return res.end();
        case 'redirect-away':
          res.writeHead(302, { Location: `${elsewhere}/v1/account`, 'Content-Length': 0 });
          return res.end();
        case 'stall-token':
          open.add(res);
          return; // never answered
        case 'trickle-token':
          open.add(res);
          res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': 1000 });
          res.write('{"$id":');
          return; // the rest never comes
        case 'huge-token': {
          const body = JSON.stringify({ ...ACCOUNTS['good-token'], pad: 'x'.repeat(2 << 20) });
          res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) });
          return res.end(body);
        }
        case 'endless-token': {
          res.writeHead(200, { 'Content-Type': 'application/json' });
          const start = JSON.stringify(ACCOUNTS['good-token']).slice(0, -1);
          res.write(`${start},"pad":"`);
          const chunk = 'x'.repeat(64 << 10);
          let gone = false;
          res.on('close', () => { gone = true; });
          for (let sent = 0; !gone && sent < 64 << 20; sent += chunk.length) {
            if (!res.write(chunk)) await new Promise((r) => { res.once('drain', r); res.once('close', r); });
          }
          return gone ? undefined : res.end('"}');
        }
        default: return json(res, 401, { message: 'Invalid token' });
      }
    }

    const filesPath = '/v1/storage/buckets/hollin/files';
    if (url.pathname === filesPath || url.pathname.startsWith(`${filesPath}/`)) {
      if (!ACCOUNTS[token]) {
        res.writeHead(401, { 'Content-Length': 0 });
        return res.end();
      }
      if (req.method === 'DELETE' && url.pathname.startsWith(`${filesPath}/`)) {
        const id = decodeURIComponent(url.pathname.slice(filesPath.length + 1));
        if (!files.delete(id)) return json(res, 404, { message: 'The requested file could not be found.' });
        res.writeHead(204);
        return res.end();
      }
      if (req.method === 'POST' && url.pathname === filesPath) {
        let form;
        try {
          form = parseForm(header(req, 'content-type') ?? '', body);
        } catch {
          return json(res, 400, { message: 'Bad form' });
        }
        entry.form = form.map((p) => [p.name, p.filename === undefined ? p.content.toString('utf8') : { filename: p.filename, size: p.content.length }]);
        entry.partHeads = form.map((p) => p.head);
        const fileId = form.find((p) => p.name === 'fileId' && p.filename === undefined)?.content.toString('utf8');
        const file = form.find((p) => p.name === 'file' && p.filename !== undefined);
        if (typeof fileId !== 'string' || !file) return json(res, 400, { message: 'Bad form' });
        if (files.has(fileId)) {
          return json(res, 409, {
            message: 'A storage file with the requested ID already exists.',
            type: 'storage_file_already_exists',
          });
        }
        const bytes = Buffer.from(file.content);
        const permissions = form.filter((p) => p.name === 'permissions[]').map((p) => p.content.toString('utf8'));
        files.set(fileId, { id: fileId, name: file.filename, bytes, permissions, token });
        return json(res, 201, { $id: fileId, name: file.filename, sizeOriginal: bytes.length });
      }
    }
    json(res, 404, { message: 'Route not found' });
  });
  const port = await listen(server);

  return {
    url: `http://127.0.0.1:${port}/v1`,
    elsewhere,
    requests,
    strays,
    files,
    reset() {
      requests.length = 0;
      strays.length = 0;
      files.clear();
    },
    async stop() {
      for (const res of open) res.destroy();
      server.closeAllConnections?.();
      elsewhereServer.closeAllConnections?.();
      await Promise.all([
        new Promise((r) => server.close(r)),
        new Promise((r) => elsewhereServer.close(r)),
      ]);
    },
  };
}

// Run as a program: the backend plus a control server for tests written in other languages.
if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const backend = await startBackend();
  const control = http.createServer(async (req, res) => {
    await readBody(req);
    if (req.method === 'GET' && req.url === '/requests') return json(res, 200, backend.requests);
    if (req.method === 'GET' && req.url === '/strays') return json(res, 200, backend.strays);
    if (req.method === 'GET' && req.url === '/files') {
      return json(res, 200, [...backend.files.values()].map(({ bytes, ...rest }) => ({
        ...rest,
        size: bytes.length,
        sha256: createHash('sha256').update(bytes).digest('hex'),
        text: bytes.length <= 4096 ? bytes.toString('utf8') : null,
      })));
    }
    if (req.method === 'POST' && req.url === '/reset') {
      backend.reset();
      return json(res, 200, {});
    }
    json(res, 404, {});
  });
  const controlPort = await listen(control);
  process.stdout.write(`${JSON.stringify({ url: backend.url, elsewhere: backend.elsewhere, control: `http://127.0.0.1:${controlPort}` })}\n`);
  const end = async () => {
    control.closeAllConnections?.();
    control.close();
    await backend.stop();
    process.exit(0);
  };
  process.on('SIGTERM', end);
  process.on('SIGINT', end);
  // Ends with the test that started it.
  process.stdin.on('end', end);
  process.stdin.resume();
}
