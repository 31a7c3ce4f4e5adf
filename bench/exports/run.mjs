// Runs the benchmark page in WebKitGTK and prints the figures.
import { fileURLToPath } from 'node:url';
import { runPageBench } from '../pageRunner.mjs';

let code = 0;
try {
  const result = await runPageBench({ dist: fileURLToPath(new URL('./dist/', import.meta.url)), fn: 'runExportsBench', query: '' });
  if (result.error) {
    console.error(result.error);
    code = 1;
  } else {
    console.log(`bodies ${result.bodyBytes.map((b) => (b / 1048576).toFixed(1)).join(' and ')} MB; CSV row 2: ${result.csvCheck}`);
    for (const r of result.results) {
      console.log(`${r.name}: ${r.x1.toFixed(1)} ms (goal < 200), at 4x ${r.x4.toFixed(1)} ms, ratio ${r.ratio.toFixed(2)} (linear: ~4)`);
    }
  }
} catch (err) {
  console.error(err);
  code = 1;
}
process.exit(code);
