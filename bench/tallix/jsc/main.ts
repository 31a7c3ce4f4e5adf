// The formula benchmark's measures in JavaScriptCore without a page (jsc/host.c runs it; see
// jsc/run.sh):
//   rows              every engine row of the page's benchmark
//   sheets N [ours] [gc] [chain|windowed|mixed]
//                     N rounds of the whole sheets of 10,000 formulas, ours and HyperFormula
//                     interleaved as the page does (ours: our engine alone; gc: a collection
//                     before each run; a name: that sheet alone), each run printed
//   big N [ours]      the same with the sheets of 100,000 formulas
//   page N            N times: every sheet of 10,000 and 100,000 formulas built first, as the
//                     page's benchmark builds them, then the 10,000-formula rows as it times them
//   profile N FILE [chain|windowed|mixed]
//                     JSC's sampling profiler over N rounds of our engine alone on the sheets of
//                     10,000 formulas, its stacks saved in FILE (jsc/top.mjs sums them up)
import './globals';
import { chainSheet, mixedSheet, windowSheet } from '../sheets';
import { engineRows, largeCases, timeOurs, timeTheirs, compare } from '../engineBench';

declare const args: string[];
declare const gc: () => void;
declare const profileStart: () => boolean;
declare const profileStop: (path: string) => void;

function rounds(size: number, n: number, oursOnly: boolean, collect: boolean) {
  const only = ['chain', 'windowed', 'mixed'].find((name) => flags.includes(name));
  const cases = [chainSheet(size), windowSheet(size), mixedSheet(size)].filter((c) => !only || c.name.startsWith(only));
  for (let round = 0; round < n; round++) {
    const parts: string[] = [];
    for (const c of cases) {
      if (collect) gc();
      const a = timeOurs(c);
      if (oursOnly) {
        parts.push(`${c.name.split(',')[0]} ${a.ms.toFixed(1)}`);
        continue;
      }
      if (collect) gc();
      const b = timeTheirs(c);
      parts.push(`${c.name.split(',')[0]} ${a.ms.toFixed(1)}/${b.ms.toFixed(1)}=${(a.ms / b.ms).toFixed(2)}${compare(a.texts, b.texts) ? ' DIFF' : ''}`);
    }
    console.log(`round ${round + 1}: ${parts.join('; ')}`);
  }
}

const [which, count, ...flags] = args;
const collect = flags.includes('gc');
if (which === 'rows') {
  engineRows().then((rows) => {
    for (const r of rows) {
      console.log(`${r.name}: ours ${r.oursMs.toFixed(2)} ms, HyperFormula ${r.theirsMs.toFixed(2)} ms, ratio ${r.ratio.toFixed(3)}, differences ${r.diffs}`);
    }
  });
} else if (which === 'sheets' || which === 'big') {
  rounds(which === 'sheets' ? 10_000 : 100_000, Number(count ?? 5), flags.includes('ours'), collect);
} else if (which === 'page') {
  for (let round = 0; round < Number(count ?? 3); round++) {
    const cases = largeCases();
    const parts: string[] = [];
    for (const c of cases.slice(0, 3)) {
      const runs: string[] = [];
      for (let i = 0; i < 3; i++) runs.push(`${timeOurs(c).ms.toFixed(0)}/${timeTheirs(c).ms.toFixed(0)}`);
      parts.push(`${c.name.split(',')[0]} ${runs.join(' ')}`);
    }
    console.log(`round ${round + 1}: ${parts.join('; ')}`);
  }
} else if (which === 'profile') {
  profileStart();
  rounds(10_000, Number(count ?? 5), true, false);
  profileStop(flags[0] ?? '/tmp/tallix-jsc-profile.json');
} else {
  console.log('usage: main.js rows | sheets N [ours] [gc] | big N [ours] [gc]');
}
