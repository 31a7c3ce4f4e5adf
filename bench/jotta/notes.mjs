// The notes screen over a large notes folder, in the real program (a MARLUNE_TESTING
// build driven by WebKitWebDriver): from the click that opens Jotta to the list
// painted, beside the page itself listing the folder and reading the same files through
// the bridge with as many reads in flight (interleaved, in the same page), and one keystroke
// in the search field to the filtered list painted.
// Usage: node bench/jotta/notes.mjs <marlune test binary> [counts, e.g. 1000,10000]
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';

const [bin, countsArg] = process.argv.slice(2);
process.env.MARLUNE_BIN = bin;
const counts = (countsArg ?? '1000,10000').split(',').map(Number);
const { makeProfile, startApp } = await import('../../e2e/harness.mjs?' + Date.now());

const words = 'plan milk tent river paper lamp orange quiet window garden number silver'.split(' ');
function body(i) {
  let text = '';
  for (let k = 0; text.length < 1900; k++) text += `${words[(i + k * 7) % words.length]} `;
  return `<h2>Note ${i}</h2><p>${text.trim()}</p>`;
}

const notesFolder = (profile) => path.join(profile.documents, 'Pelmora Marlune', 'Notes');

async function fillFolder(profile, n) {
  const folder = notesFolder(profile);
  await mkdir(folder, { recursive: true });
  for (let i = 0; i < n; i++) {
    const id = `dbench${i.toString(36)}`;
    await writeFile(path.join(folder, `${id}.wynote`), JSON.stringify({ id, title: `Note ${i}`, body: body(i), updated: 1_700_000_000_000 + i }));
  }
  const settings = path.join(profile.config, 'app.pelmora.marlune');
  await mkdir(settings, { recursive: true });
  await writeFile(path.join(settings, 'settings.json'), JSON.stringify({ onboarded: true }));
}

// The notes screen's own number of reads in flight (web/jotta/notes.ts).
const READS_IN_FLIGHT = 8;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];

for (const n of counts) {
  const profile = await makeProfile();
  await fillFolder(profile, n);
  const app = await startApp({ profile });
  try {
    await app.switchTo('main', { timeout: 60_000 });
    const opens = [];
    const reads = [];
    for (let run = 0; run < 3; run++) {
      const ms = await app.executeAsync((count, done) => {
        const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        // The list shows only once every note is read; then the rows in view are drawn.
        // Watched for by the page's mutations, not by a timer that would run between the
        // reads, which the anchor's reads do not have.
        const watch = new MutationObserver(() => {
          if (!document.querySelector('.nw-item')) return;
          watch.disconnect();
          painted().then(() => done(performance.now() - t0));
        });
        watch.observe(document.body, { childList: true, subtree: true });
        const t0 = performance.now();
        document.querySelector('.oh-bar .icon-btn[title="Jotta"]').click();
      }, n);
      opens.push(ms);
      // Close the notes tab so the next run mounts a fresh screen, which reads the folder again.
      await app.execute(() => document.querySelector('.tab.is-active .tab-close').click());
      reads.push(
        await app.executeAsync((folder, inFlight, done) => {
          const host = window.__marlune;
          const t0 = performance.now();
          (async () => {
            const listing = await host.invoke('list_directory', { path: folder });
            const files = listing.filter((row) => !row.is_dir);
            // As many reads in flight as the notes screen keeps.
            let next = 0;
            let read = 0;
            const reader = async () => {
              while (next < files.length) {
                await host.invoke('read_text_file', { path: files[next++].path });
                read++;
              }
            };
            await Promise.all(Array.from({ length: Math.min(inFlight, files.length) }, reader));
            return read;
          })().then((read) => done({ ms: performance.now() - t0, read }), (err) => done({ ms: -1, read: String(err) }));
        }, notesFolder(profile), READS_IN_FLIGHT),
      );
    }
    if (reads.some((r) => r.ms < 0 || r.read !== n)) throw new Error(`the page's own reads: ${JSON.stringify(reads)}`);
    const anchor = median(reads.map((r) => r.ms));
    await app.execute(() => document.querySelector('.oh-bar .icon-btn[title="Jotta"]').click());
    let keys = await app.executeAsync((count, done) => {
      const input = document.querySelector('.nw-search input');
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      (async () => {
        while (!document.querySelector('.nw-item')) await new Promise((r) => setTimeout(r, 5));
        const out = [];
        // Alternate a narrowing keystroke and its removal: both redraw the list.
        for (let i = 0; i < 20; i++) {
          const t0 = performance.now();
          setValue.call(input, i % 2 ? '' : 'note 1');
          input.dispatchEvent(new Event('input', { bubbles: true }));
          await Promise.resolve();
          const committed = performance.now() - t0;
          await painted();
          out.push({ ms: performance.now() - t0, committed });
          await new Promise((r) => setTimeout(r, 50));
        }
        // The floor: a frame with no change at all, measured the same way.
        const idle = [];
        for (let i = 0; i < 10; i++) {
          const t0 = performance.now();
          await painted();
          idle.push(performance.now() - t0);
          await new Promise((r) => setTimeout(r, 50));
        }
        done({ out, idle });
      })();
    }, n);
    const idle = keys.idle;
    keys = keys.out;
    const narrow = keys.filter((_, i) => i % 2 === 0).map((k) => k.ms);
    const widen = keys.filter((_, i) => i % 2 === 1).map((k) => k.ms);
    const committed = keys.map((k) => k.committed);
    console.log(
      `jotta ${n} notes: open to list painted median ${median(opens).toFixed(0)} ms (runs ${opens.map((x) => x.toFixed(0)).join(', ')}), ` +
        `the page listing the folder and reading the files ${READS_IN_FLIGHT} in flight ${anchor.toFixed(0)} ms ` +
        `(runs ${reads.map((r) => r.ms.toFixed(0)).join(', ')}), ratio ${(median(opens) / anchor).toFixed(2)} (goal <= 1.2); ` +
        `search keystroke to list painted median ${median(narrow).toFixed(1)} ms narrowing ("note 1"), ` +
        `${median(widen).toFixed(1)} ms back to all ${n} (goal < 16 ms); ` +
        `script and render work alone median ${median(committed).toFixed(1)} ms, max ${Math.max(...committed).toFixed(1)} ms; ` +
        `a frame with no change ${median(idle).toFixed(1)} ms`,
    );
  } finally {
    await app.stop();
    await profile.remove();
  }
}
