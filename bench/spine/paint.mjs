// What a user sees at start-up, measured from outside under Xvfb + openbox + xcompmgr:
// exec until the window's content is painted and settled, and how long a window stays
// blank after it is mapped. Rounds interleave the program with the least GTK + WebKitGTK
// host of our own (bench/reference_host.cpp) showing the same dist/ over the same scheme.
// Usage: node bench/spine/paint.mjs <build folder> [rounds]
import { spawn } from 'node:child_process';
import path from 'node:path';
import { makeProfile, startDisplay } from '../../e2e/harness.mjs';
import { saveSettings } from '../../e2e/pages.mjs';

const [build, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 7);
// Long enough for the gap between a page's loading picture and its rendered content on a
// busy machine; only visible changes restart it.
const SETTLE_MS = 2500;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const display = await startDisplay();

function watch(role, command, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(build, 'bench/paint_watch'), [role, String(SETTLE_MS), '60000', '--', ...command], {
      env: { ...process.env, ...display.env, ...env },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let out = '';
    child.stdout.on('data', (d) => (out += d));
    child.on('exit', () => {
      const m = /mapped (\S+) first_paint (\S+) content (\S+) blank_after_map (\d)/.exec(out);
      if (!m) return reject(new Error(`paint_watch printed: ${out}`));
      const [mapped, first, content] = m.slice(1, 4).map(Number);
      // The settle wait is not part of the figure: content is the last change seen.
      resolve({ mapped, first, content, blankAtMap: m[4] === '1' });
    });
  });
}

async function ours(args, role) {
  const profile = await makeProfile();
  await saveSettings(profile, { onboarded: true, theme: 'light' });
  try {
    return await watch(role, [path.join(build, 'marlune'), ...args], profile.env);
  } finally {
    await profile.remove();
  }
}

async function reference(label) {
  const profile = await makeProfile();
  try {
    return await watch(label, [path.join(build, 'bench/reference_host'), path.join(build, 'dist'), label], profile.env);
  } finally {
    await profile.remove();
  }
}

// The launcher, then two app windows opened with --app=: the grid's app and the editor's.
const cases = [
  { name: 'launcher', args: [], role: 'main' },
  { name: '--app=tallix', args: ['--app=tallix'], role: 'wyr-tallix' },
  { name: '--app=lettra', args: ['--app=lettra'], role: 'wyr-lettra' },
];
const rows = cases.map(() => ({ ours: [], ref: [], mapToPaint: [], mapToContent: [], refMapToContent: [], blankAtMap: 0 }));
try {
  await ours([], 'main'); // warm the page cache for both programs' libraries
  await reference('main');
  for (let i = 0; i < rounds; i++) {
    const parts = [];
    for (const [k, c] of cases.entries()) {
      const a = await ours(c.args, c.role);
      const b = await reference(c.role);
      rows[k].ours.push(a.content);
      rows[k].ref.push(b.content);
      rows[k].mapToPaint.push(a.first - a.mapped);
      rows[k].mapToContent.push(a.content - a.mapped);
      rows[k].refMapToContent.push(b.content - b.mapped);
      if (a.blankAtMap) rows[k].blankAtMap++;
      parts.push(`${c.name} ${a.content.toFixed(0)} / ref ${b.content.toFixed(0)} ms (mapped ${a.mapped.toFixed(0)} / ref ${b.mapped.toFixed(0)})`);
    }
    console.log(`round ${i + 1}: ${parts.join('; ')}`);
  }
  // Each round's pair ran back to back under the same load: the median of their ratios
  // holds up better than the ratio of medians when the machine's load moves.
  const ratio = (x, y) => `${(median(x) / median(y)).toFixed(2)}, per-round median ${median(x.map((v, i) => v / y[i])).toFixed(2)}`;
  for (const [k, c] of cases.entries()) {
    const r = rows[k];
    console.log(`exec -> ${c.name} content: median ${median(r.ours).toFixed(0)} ms, reference ${median(r.ref).toFixed(0)} ms, ratio ${ratio(r.ours, r.ref)} (goal <= 1.1)`);
  }
  // An --app= window is shown as the start-up wait ends, so its map marks that end.
  for (const [k, c] of cases.entries()) {
    if (!c.args.length) continue;
    const r = rows[k];
    console.log(
      `${c.name} mapped (the start-up wait's end) -> content settled: median ${median(r.mapToContent).toFixed(0)} ms ` +
        `(runs ${r.mapToContent.map((x) => x.toFixed(0)).join(', ')}; goal <= 100); the reference's map -> content ${median(r.refMapToContent).toFixed(0)} ms`,
    );
  }
  for (const [k, c] of cases.entries()) {
    const r = rows[k];
    console.log(`${c.name} mapped -> first painted frame: median ${median(r.mapToPaint).toFixed(0)} ms, max ${Math.max(...r.mapToPaint).toFixed(0)} ms; captures at map one flat colour: ${r.blankAtMap}/${rounds}`);
  }
} finally {
  await display.stop();
}
