// Runs the benchmark page in WebKitGTK and prints the figures.
import { fileURLToPath } from 'node:url';
import { startFontService } from '../../e2e/fontService.mjs';
import { runPageBench } from '../pageRunner.mjs';

const fonts = await startFontService();

let code = 0;
try {
  const result = await runPageBench({ dist: fileURLToPath(new URL('./dist/', import.meta.url)), fn: 'runFontBench', query: `?fonts=${encodeURIComponent(fonts.url)}${process.argv.includes('--small') ? '&small' : ''}` });
  const asked = fonts.familiesRequested();
  result.serviceRequests = asked.length;
  result.familiesAskedTwice = asked.filter((f, i) => asked.indexOf(f) !== i);
  console.log(JSON.stringify(result, null, 2));
  if (result.error) code = 1;
  else {
    console.log(
      `font picker: click to panel painted median ${result.openMedianMs.toFixed(1)} ms, p95 ${result.openP95Ms.toFixed(1)} ms (an idle frame ${result.idleFrameMedianMs.toFixed(1)} ms), ` +
        `click to panel laid out ${result.laidOutMedianMs.toFixed(1)} ms (the same rows built by hand ${result.plainListLaidOutMs.toFixed(1)} ms; goal < 50); ` +
        `${result.stylesheetsAtFirstOpen} stylesheets at first opening (goal <= ~25), ` +
        `${result.stylesheetsAfterScrollingToEnd} after scrolling to the end; ${result.serviceRequests} requests, ` +
        `${result.familiesAskedTwice.length} repeated`,
    );
    console.log(
      `toolbar Bold in ${result.words} words: click to editor updated median ${result.toolbarMedianMs.toFixed(1)} ms, ` +
        `p95 ${result.toolbarP95Ms.toFixed(1)} ms (the command alone ${result.directMedianMs.toFixed(1)} ms, an idle task ${result.idleTaskMedianMs.toFixed(1)} ms; goal < 16)`,
    );
  }
} catch (err) {
  console.error(err);
  code = 1;
} finally {
  await fonts.stop();
}
process.exit(code);
