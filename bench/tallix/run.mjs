// Runs the benchmark page in WebKitGTK and prints the figures: each engine row is ours, the
// anchor (HyperFormula 3.5 in the same engine) and the ratio.
import { fileURLToPath } from 'node:url';
import { runPageBench } from '../pageRunner.mjs';

// A figure the page could not put in JSON (NaN, an infinite ratio of a 0 ms anchor at the
// page's clock resolution) arrives as null.
const fixed = (x, digits) => (typeof x === 'number' ? x.toFixed(digits) : 'n/a');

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
        `${r.name}: ours ${fixed(r.oursMs, 2)} ms, HyperFormula ${fixed(r.theirsMs, 2)} ms, ratio ${fixed(r.ratio, 3)} (${goal}), differences ${r.diffs}`,
      );
      if (r.diffs !== 0) code = 1;
    }
    const g = result.grid;
    console.log(
      `grid 5,000 x 10 with formulas, to the next painted frame (script alone): open ${fixed(g.openMs, 1)} ms (${fixed(g.openJsMs, 1)}), ` +
        `arrow key ${fixed(g.arrowMs, 1)} ms (${fixed(g.arrowJsMs, 1)}), keystroke in the cell input ${fixed(g.keystrokeMs, 1)} ms ` +
        `(${fixed(g.keystrokeJsMs, 1)}) (goal < 16 each); an idle frame ${fixed(g.idleFrameMs, 1)} ms; ${g.cellsInPage} cells in the page`,
    );
    console.log(
      `grid keys, the frame's parts: arrow key script ${fixed(g.arrowJsMs, 1)} ms + style and layout ${fixed(g.arrowLayoutMs, 1)} ms, ` +
        `its whole frame made at a frame's start (script, layout, paint) ${fixed(g.arrowInFrameMs, 1)} ms; keystroke script ` +
        `${fixed(g.keystrokeJsMs, 1)} ms + style and layout ${fixed(g.keystrokeLayoutMs, 1)} ms, whole frame ${fixed(g.keystrokeInFrameMs, 1)} ms`,
    );
  }
} catch (err) {
  console.error(err);
  code = 1;
}
process.exit(code);
