// A trivial bridge call from one window while another window's open dialog takes a
// folder of 50,000 files that its filter shows, beside the same call with no dialog open
// (interleaved rounds, same run). Each round: the dialog opens on the folder, lists it
// for a few seconds, then every file is picked (Ctrl+A, Return); the calls go on until
// the dialog has gone. The call is timed from here, across WebDriver: the driver reaches
// the page through the program's main loop, as the page's own calls do. Also printed:
// Return to the page's answer of every path.
// Usage: node bench/dialogs/latency.mjs <marlune test binary> [files] [rounds] [seconds listing]
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';

const [bin, filesArg, roundsArg, secondsArg] = process.argv.slice(2);
process.env.MARLUNE_BIN = bin;
const files = Number(filesArg ?? 50_000);
const rounds = Number(roundsArg ?? 3);
const seconds = Number(secondsArg ?? 5);
const calls = 10;
const { launchApp, startApp, waitFor } = await import('../../e2e/harness.mjs?' + Date.now());

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const byRole = (list, role) => list.find((w) => w.mapped && w.role === role);
const CHOOSER = 'GtkFileChooserDialog';

const app = await startApp();
try {
  const many = path.join(app.profile.documents, 'Many');
  await mkdir(many);
  for (let i = 0; i < files; i += 1000)
    await Promise.all(
      Array.from({ length: Math.min(1000, files - i) }, (_, j) =>
        writeFile(path.join(many, `note ${i + j}.wydoc`), ''),
      ),
    );
  await app.switchTo('main', { timeout: 60_000 });
  const { value: product } = await app.invoke('default_documents_dir', {});
  const second = await launchApp({ args: ['--app=lettra'], display: app.display, profile: app.profile });
  await second.exited;
  await app.x.waitForWindows((l) => byRole(l, 'wyr-lettra'), { timeout: 60_000 });

  // Calls from the other window: at least `calls`, and on while `more()` says so.
  const timedCalls = async (more = async () => false) => {
    await app.switchTo('wyr-lettra');
    const out = [];
    for (let i = 0; i < calls || (await more()); i++) {
      const t0 = performance.now();
      const { value } = await app.invoke('default_documents_dir', {});
      if (value !== product) throw new Error(`unexpected answer ${value}`);
      out.push(performance.now() - t0);
    }
    return out;
  };
  const idle = [];
  const open = [];
  const listing = [];
  const picking = [];
  const answers = [];
  for (let round = 0; round < rounds; round++) {
    idle.push(...(await timedCalls()));

    await app.switchTo('main');
    await app.execute((folder) => {
      window.__dialogOutcome = undefined;
      window.__marlune
        .invoke('plugin:dialog|open', {
          multiple: true,
          defaultPath: folder,
          filters: [{ name: 'Marlune files', extensions: ['wydoc'] }],
        })
        .then((value) => (window.__dialogOutcome = { value }));
    }, many);
    const dialog = byRole(await app.x.waitForWindows((l) => byRole(l, CHOOSER), { timeout: 120_000 }), CHOOSER);
    const listed = performance.now() + seconds * 1000;
    listing.push(...(await timedCalls(async () => performance.now() < listed)));
    await app.x.run('xdotool', 'windowactivate', '--sync', dialog.id);
    await app.x.run('xdotool', 'key', 'ctrl+a');
    const t0 = performance.now();
    await app.x.run('xdotool', 'key', 'Return');
    // A listing of the windows fails when one goes away while it is read: the chooser is
    // closing then, and the next listing tells.
    picking.push(...(await timedCalls(() => app.x.windows().then((list) => !!byRole(list, CHOOSER), () => true))));
    await app.switchTo('main');
    const outcome = await waitFor(() => app.execute(() => window.__dialogOutcome), {
      timeout: 300_000,
      interval: 10,
      message: 'the dialog answer',
    });
    answers.push(performance.now() - t0);
    const picked = Array.isArray(outcome.value) ? outcome.value.length : 0;
    if (picked !== files) throw new Error(`picked ${picked} of ${files}`);
  }
  const fmt = (xs) => xs.map((x) => x.toFixed(0)).join(', ');
  open.push(...listing, ...picking);
  console.log(
    `dialog picking ${files} files: trivial call from another window while it is open (${open.length} calls): ` +
      `median ${median(open).toFixed(1)} ms, max ${Math.max(...open).toFixed(0)} ms ` +
      `(listing: max ${Math.max(...listing).toFixed(0)} ms; picking, to the dialog's end: max ${Math.max(...picking).toFixed(0)} ms); ` +
      `no dialog: median ${median(idle).toFixed(1)} ms, max ${Math.max(...idle).toFixed(0)} ms; ` +
      `ratio of medians ${(median(open) / median(idle)).toFixed(2)}, ` +
      `of maxima ${(Math.max(...open) / Math.max(...idle)).toFixed(2)}; ` +
      `Return to the page's ${files} paths ${fmt(answers)} ms`,
  );
} finally {
  await app.stop();
}
