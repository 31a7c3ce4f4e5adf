// Runs one engine measure under node, for a CPU profile of our engine alone:
//   node --cpu-prof bench/tallix/dist-node/profile.js running|first-edit
// (bench/tallix/profile.sh builds it, runs both and prints the heaviest functions), or every
// row of the page's benchmark under node, for a quick look between runs in the real engine:
//   node bench/tallix/dist-node/profile.js rows
import { mixedSheet, runningSumSheet } from './sheets';
import { engineRows, timeFirstEdit, timeSheet } from './engineBench';

const which = process.argv[2];
if (which === 'running') {
  const row = timeSheet(runningSumSheet(10_000), 1, 0.5);
  console.log(`${row.name}: ours ${row.oursMs.toFixed(1)} ms, HyperFormula ${row.theirsMs.toFixed(1)} ms, differences ${row.diffs}`);
} else if (which === 'first-edit') {
  const row = timeFirstEdit(mixedSheet(100_000), 1, { theirs: false });
  console.log(`${row.name}: ours ${row.oursMs.toFixed(1)} ms`);
} else if (which === 'rows') {
  for (const r of await engineRows()) {
    console.log(`${r.name}: ours ${r.oursMs.toFixed(2)} ms, HyperFormula ${r.theirsMs.toFixed(2)} ms, ratio ${r.ratio.toFixed(3)}, differences ${r.diffs}`);
  }
} else {
  console.error('usage: profile.js running|first-edit|rows');
  process.exit(2);
}
