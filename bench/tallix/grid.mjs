// Runs the grid rows of the benchmark page (gridBench.ts) in WebKitGTK and prints each as
// ours, the anchor and the ratio. --only=phases, --only=open or --only=scroll runs one part.
import { fileURLToPath } from 'node:url';
import { runPageBench } from '../pageRunner.mjs';

const f = (ms) => `${ms.toFixed(1)} ms`;
const only = process.argv.find((a) => a.startsWith('--only='))?.slice('--only='.length);
let code = 0;
try {
  const r = await runPageBench({ dist: fileURLToPath(new URL('./dist/', import.meta.url)), fn: 'runGridBench', query: only ? `?only=${only}` : '', timeoutMs: 1_500_000 });
  if (r.error) throw new Error(r.error);
  const { wide, narrow } = r;
  for (const p of r.phases) {
    console.log(
      `profile: opening ${p.rows.toLocaleString('en-US')} x ${p.cols} (${p.cells.toLocaleString('en-US')} cells, ${(p.chars / 1e6).toFixed(0)} M characters): ` +
        `JSON.parse ${f(p.parseMs)}, size checks ${f(p.checkMs)}, the editor's body ${f(p.bodyMs)}, the editor mounted ${f(p.mountJsMs)} ` +
        `(to its painted frame ${f(p.mountMs)})`,
    );
  }
  if (wide && narrow) {
    console.log(
      `grid open 2,000 x 100 (200,000 cells), to the painted frame: ${f(wide.openMs)} (script ${f(wide.openJsMs)}, ` +
        `${wide.cellsInPage} cells in the page); 10 x 20,000 (as many cells): ${f(narrow.openMs)} (script ${f(narrow.openJsMs)}, ` +
        `${narrow.cellsInPage} cells); ratio ${(wide.openMs / narrow.openMs).toFixed(2)} (goal <= 1.5)`,
    );
    console.log(
      `grid one edit committed, to the painted frame: 2,000 columns ${f(wide.editMs)} (script ${f(wide.editJsMs)}); ` +
        `10 columns ${f(narrow.editMs)} (script ${f(narrow.editJsMs)}); ratio ${(wide.editMs / narrow.editMs).toFixed(2)} (goal <= 1.5)`,
    );
  }
  for (const s of r.scroll) {
    console.log(
      `grid scroll ${s.rows.toLocaleString('en-US')} rows, a page per step to its rows painted: ours ${f(s.oursMs)} ` +
        `(script ${f(s.scriptMs)}, ${s.oursFrames.toFixed(2)} frames a step), a least windowed grid without headers ${f(s.leastMs)} ` +
        `(script ${f(s.leastScriptMs)}, ${s.leastFrames.toFixed(2)} frames); ratio ${(s.oursMs / s.leastMs).toFixed(2)} (goal <= 1.2)`,
    );
  }
} catch (err) {
  console.error(err);
  code = 1;
}
process.exit(code);
