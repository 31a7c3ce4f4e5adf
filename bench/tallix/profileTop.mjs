// Prints the heaviest functions of a .cpuprofile: self time and total (self and callees,
// each function counted once per sample) as shares of the sampled time. Positions in a
// bundle with a source map beside it are told in the sources' own files and lines.
// With `under` (a function's name, or its name and where it is, as printed), only the samples
// taken inside that function count.
// Usage: node bench/tallix/profileTop.mjs <file.cpuprofile> [rows] [under]
import { existsSync, readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const B64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

/** A source map's segments by generated line: [column, source, line] each. */
function decodeMap(map) {
  const lines = [];
  let source = 0;
  let line = 0;
  for (const text of map.mappings.split(';')) {
    const segments = [];
    let column = 0;
    for (const seg of text.split(',')) {
      if (!seg) continue;
      const values = [];
      let value = 0;
      let shift = 0;
      for (const ch of seg) {
        const digit = B64.indexOf(ch);
        value += (digit & 31) << shift;
        if (digit & 32) shift += 5;
        else {
          values.push(value & 1 ? -(value >>> 1) : value >>> 1);
          value = 0;
          shift = 0;
        }
      }
      column += values[0];
      if (values.length >= 4) {
        source += values[1];
        line += values[2];
        segments.push([column, source, line]);
      }
    }
    lines.push(segments);
  }
  return lines;
}

const maps = new Map();
function original(url, line, column) {
  if (!url.startsWith('file://')) return null;
  const file = fileURLToPath(url);
  if (!maps.has(file)) {
    const mapFile = `${file}.map`;
    if (!existsSync(mapFile)) maps.set(file, null);
    else {
      const map = JSON.parse(readFileSync(mapFile, 'utf8'));
      maps.set(file, { sources: map.sources.map((s) => path.resolve(path.dirname(mapFile), s)), lines: decodeMap(map) });
    }
  }
  const map = maps.get(file);
  const segments = map?.lines[line];
  if (!segments?.length) return null;
  let best = segments[0];
  for (const seg of segments) if (seg[0] <= column) best = seg;
  return `${path.relative(process.cwd(), map.sources[best[1]])}:${best[2] + 1}`;
}

const [file, rowsArg, under] = process.argv.slice(2);
const rows = Number(rowsArg ?? 25);
const profile = JSON.parse(await readFile(file, 'utf8'));
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
const parent = new Map();
for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);

const nameOf = (n) => {
  const f = n.callFrame;
  const where = f.url ? original(f.url, f.lineNumber, f.columnNumber) ?? `${path.basename(f.url)}:${f.lineNumber + 1}` : '';
  return `${f.functionName || '(anonymous)'} ${where}`.trim();
};

// Sample weights: the time to the next sample.
const weights = profile.timeDeltas.slice(1).concat([0]);
const self = new Map();
const total = new Map();
let all = 0;
const inside = (id) => {
  for (let at = id; at !== undefined; at = parent.get(at)) if (`${nameOf(byId.get(at))} `.startsWith(`${under} `)) return true;
  return false;
};
profile.samples.forEach((id, i) => {
  if (under && !inside(id)) return;
  const w = weights[i];
  all += w;
  const leaf = nameOf(byId.get(id));
  self.set(leaf, (self.get(leaf) ?? 0) + w);
  const seen = new Set();
  for (let at = id; at !== undefined; at = parent.get(at)) {
    const name = nameOf(byId.get(at));
    if (seen.has(name)) continue;
    seen.add(name);
    total.set(name, (total.get(name) ?? 0) + w);
  }
});
// Garbage collection is sampled outside every function: tell what of it fell between the
// first and the last sample inside `under`.
if (under) {
  let t = profile.startTime;
  let first = Infinity;
  let last = -Infinity;
  const times = profile.samples.map((id, i) => {
    t += profile.timeDeltas[i];
    if (inside(id)) {
      first = Math.min(first, t);
      last = Math.max(last, t);
    }
    return t;
  });
  let gc = 0;
  let span = 0;
  profile.samples.forEach((id, i) => {
    if (times[i] < first || times[i] > last) return;
    span += weights[i];
    if (byId.get(id).callFrame.functionName === '(garbage collector)') gc += weights[i];
  });
  console.log(`from the first to the last sample inside ${under}: ${(span / 1000).toFixed(0)} ms, of it garbage collection ${(gc / 1000).toFixed(0)} ms`);
}
const pct = (x) => `${((100 * x) / all).toFixed(1)}%`.padStart(6);
console.log(`${path.basename(file)}: ${(all / 1000).toFixed(0)} ms sampled${under ? ` inside ${under}` : ''}`);
console.log('self:');
for (const [name, w] of [...self].sort((a, b) => b[1] - a[1]).slice(0, rows)) console.log(`  ${pct(w)}  ${name}`);
console.log('total:');
for (const [name, w] of [...total].sort((a, b) => b[1] - a[1]).slice(0, rows)) console.log(`  ${pct(w)}  ${name}`);
