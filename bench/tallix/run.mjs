// Runs the benchmark page in WebKitGTK and prints the figures: each engine row is ours, the
// anchor (HyperFormula 3.5 in the same engine) and the ratio.
import { fileURLToPath } from 'node:url';
import { runPageBench } from '../pageRunner.mjs';

let code = 0;
try {
  const result = await runPageBench({ dist: fileURLToPath(new URL('./dist/', import.meta.url)), fn: 'runTallixBench', query: `${process.argv.includes('--keys') ? '?keys' : ''}`, timeoutMs: 1_500_000 });
  if (result.error) {
    console.log(result.error);
    code = 1;
  } else {
    for (const r of result.engine) {
      const goal = r.goalMs ? `goal: ours <= ${r.goal} ms` : `goal <= ${r.goal}`;
      console.log(
        `${r.name}: ours ${r.oursMs.toFixed(2)} ms, HyperFormula ${r.theirsMs.toFixed(2)} ms, ratio ${r.ratio.toFixed(3)} (${goal}), differences ${r.diffs}`,
      );
      if (r.diffs !== 0) code = 1;
    }
    const g = result.grid;
    console.log(
      `grid 5,000 x 10 with formulas, to the next painted frame (script alone): open ${g.openMs.toFixed(1)} ms (${g.openJsMs.toFixed(1)}), ` +
        `arrow key ${g.arrowMs.toFixed(1)} ms (${g.arrowJsMs.toFixed(1)}), keystroke in the cell input ${g.keystrokeMs.toFixed(1)} ms ` +
        `(${g.keystrokeJsMs.toFixed(1)}) (goal < 16 each); an idle frame ${g.idleFrameMs.toFixed(1)} ms; ${g.cellsInPage} cells in the page`,
    );
  }
} catch (err) {
  console.error(err);
  code = 1;
}
process.exit(code);
