// Runs one engine measure under node, for a CPU profile of our engine alone:
//   node --cpu-prof bench/tallix/dist-node/profile.js running|first-edit|sheets|edits
// (bench/tallix/profile.sh builds it, runs the first two and prints the heaviest functions;
// sheets: the whole sheets of 100,000 formulas; edits: edits that 10,000 cells depend on), or every
// row of the page's benchmark under node, for a quick look between runs in the real engine:
//   node bench/tallix/dist-node/profile.js rows
import { chainDependants, chainSheet, directDependants, mixedSheet, runningSumSheet, windowSheet } from './sheets';
import { engineRows, timeDependantEdits, timeFirstEdit, timeOurs, timeSheet } from './engineBench';

const which = process.argv[2];
if (which === 'running') {
  const row = timeSheet(runningSumSheet(10_000), 1, 0.5);
  console.log(`${row.name}: ours ${row.oursMs.toFixed(1)} ms, HyperFormula ${row.theirsMs.toFixed(1)} ms, differences ${row.diffs}`);
} else if (which === 'first-edit') {
  const row = timeFirstEdit(mixedSheet(100_000), 1, { theirs: false });
  console.log(`${row.name}: ours ${row.oursMs.toFixed(1)} ms`);
} else if (which === 'sheets') {
  for (const c of [chainSheet(100_000), windowSheet(100_000), mixedSheet(100_000)]) console.log(`${c.name}: ours ${timeOurs(c).ms.toFixed(1)} ms`);
} else if (which === 'edits') {
  for (const c of [chainDependants(10_000), directDependants(10_000)]) {
    const row = timeDependantEdits(c, 9);
    console.log(`${row.name}: ours ${row.oursMs.toFixed(2)} ms, HyperFormula ${row.theirsMs.toFixed(2)} ms`);
  }
} else if (which === 'rows') {
  for (const r of await engineRows()) {
    console.log(`${r.name}: ours ${r.oursMs.toFixed(2)} ms, HyperFormula ${r.theirsMs.toFixed(2)} ms, ratio ${r.ratio.toFixed(3)}, differences ${r.diffs}`);
  }
} else {
  console.error('usage: profile.js running|first-edit|sheets|edits|rows');
  process.exit(2);
}
