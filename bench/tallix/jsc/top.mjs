// Sums up the stacks JSC's sampling profiler saved (jsc/main.ts profile): each function's
// share of the samples as the innermost frame (self) and anywhere on the stack (total), with
// the tiers its self samples ran in. With `under`, only the samples inside that function count.
// Usage: node bench/tallix/jsc/top.mjs <file.json> [rows] [under]
import { readFileSync } from 'node:fs';

const [file, rowsArg, under] = process.argv.slice(2);
const rows = Number(rowsArg ?? 30);
const { traces } = JSON.parse(readFileSync(file, 'utf8'));
const nameOf = (f) => `${f.name || '(anonymous)'}${f.line > 0 && f.line < 4294967295 ? `:${f.line}` : ''}`;
const self = new Map();
const total = new Map();
const tiers = new Map();
let n = 0;
for (const t of traces) {
  const frames = t.frames ?? [];
  if (frames.length === 0) continue;
  if (under && !frames.some((f) => f.name === under)) continue;
  n++;
  const top = nameOf(frames[0]);
  self.set(top, (self.get(top) ?? 0) + 1);
  const tier = tiers.get(top) ?? new Map();
  tier.set(frames[0].category, (tier.get(frames[0].category) ?? 0) + 1);
  tiers.set(top, tier);
  for (const name of new Set(frames.map(nameOf))) total.set(name, (total.get(name) ?? 0) + 1);
}
const pct = (x) => `${((100 * (x ?? 0)) / n).toFixed(1).padStart(5)} %`;
const tierText = (name) =>
  [...(tiers.get(name) ?? new Map())].sort((a, b) => b[1] - a[1]).map(([k, v]) => `${k} ${Math.round((100 * v) / self.get(name))}%`).join(', ');
console.log(`${n} samples${under ? ` inside ${under}` : ''}`);
console.log('   self    total  function (tiers of its self samples)');
for (const [name, s] of [...self].sort((a, b) => b[1] - a[1]).slice(0, rows)) console.log(`${pct(s)}  ${pct(total.get(name))}  ${name} (${tierText(name)})`);
console.log('\nby total:');
for (const [name, s] of [...total].sort((a, b) => b[1] - a[1]).slice(0, rows)) console.log(`${pct(self.get(name))}  ${pct(s)}  ${name}`);
