// Runs the benchmark page in WebKitGTK and prints the figures.
import { fileURLToPath } from 'node:url';
import { runPageBench } from '../pageRunner.mjs';

let code = 0;
try {
  const result = await runPageBench({ dist: fileURLToPath(new URL('./dist/', import.meta.url)), fn: 'runRavelleBench', query: '' });
  console.log(JSON.stringify(result, null, 2));
  if (result.error) code = 1;
  else {
    for (const r of result.results) {
      console.log(
        `${r.slides} slides: open to first paint ${r.openMs.toFixed(0)} ms; one pointer move of a drag: median ${r.moveMedianMs.toFixed(1)} ms, ` +
          `p95 ${r.moveP95Ms.toFixed(1)} ms (goal < 16); rail thumbnails redrawn by the drag: ${r.thumbnailsRedrawnByDrag}; ` +
          `presenter key to the next slide drawn: median ${r.presenterKeyMedianMs.toFixed(1)} ms, p95 ${r.presenterKeyP95Ms.toFixed(1)} ms (goal < 16; an ignored key costs ${r.idleKeyMedianMs.toFixed(1)} ms)`,
      );
    }
  }
} catch (err) {
  console.error(err);
  code = 1;
}
process.exit(code);
