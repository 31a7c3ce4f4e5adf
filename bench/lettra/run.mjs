// Runs the benchmark page in WebKitGTK and prints the figures.
import { fileURLToPath } from 'node:url';
import { runPageBench } from '../pageRunner.mjs';

let code = 0;
// The 2 MB opens and the typing take minutes on a loaded machine: the page gets 25 minutes.
const timeoutMs = 1_500_000;
// --probe [query]: where a keystroke's time goes (probe.ts), e.g. --probe '?mb=5&variant=plain'.
const probeAt = process.argv.indexOf('--probe');
if (probeAt >= 0) {
  const query = process.argv[probeAt + 1] ?? '';
  console.log(JSON.stringify(await runPageBench({ dist: fileURLToPath(new URL('./dist/', import.meta.url)), fn: 'runLettraProbe', query, timeoutMs }), null, 2));
  process.exit(0);
}
try {
  const result = await runPageBench({ dist: fileURLToPath(new URL('./dist/', import.meta.url)), fn: 'runLettraBench', query: `${process.argv.includes('--keys') ? '?keys' : ''}`, timeoutMs });
  console.log(JSON.stringify(result, null, 2));
  if (result.error) code = 1;
  else if (result.keys) {
    const k = result.keys;
    console.log(`keystroke in ${k.words} words: median ${k.median.toFixed(1)} ms (bare editor ${k.bare.median.toFixed(1)} ms), p95 ${k.p95} ms (goal < 16)`);
  } else {
    console.log(`open 2 MB body: ${result.oursMs.toFixed(0)} ms vs bare ${result.bareMs.toFixed(0)} ms, ratio ${result.ratio.toFixed(2)} (goal <= 1.2)`);
    console.log(
      `keystroke in ${result.keystrokeDocWords} words: median ${result.keystrokeMedianMs.toFixed(1)} ms ` +
        `(bare editor ${result.bareKeystrokeMs.toFixed(1)} ms), p95 ${result.keystrokeP95Ms.toFixed(1)} ms (goal < 16)`,
    );
    if (!result.roundTripUnchanged) console.log('the body did not read back unchanged');
  }
} catch (err) {
  console.error(err);
  code = 1;
}
process.exit(code);
