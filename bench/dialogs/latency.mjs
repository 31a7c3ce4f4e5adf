// A trivial bridge call from one window while another window's open dialog lists a
// folder of 50,000 files the filter shows, beside the same call with no dialog open
// (interleaved rounds, same run). The call is timed from here, across WebDriver: the
// driver reaches the page through the program's main loop, as the page's calls do.
// Usage: node bench/dialogs/latency.mjs <marlune test binary> [files] [rounds] [calls]
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';

const [bin, filesArg, roundsArg, callsArg] = process.argv.slice(2);
process.env.MARLUNE_BIN = bin;
const files = Number(filesArg ?? 50_000);
const rounds = Number(roundsArg ?? 3);
const calls = Number(callsArg ?? 10);
const { launchApp, startApp, waitFor } = await import('../../e2e/harness.mjs?' + Date.now());

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const byRole = (list, role) => list.find((w) => w.mapped && w.role === role);

const app = await startApp();
try {
  const many = path.join(app.profile.documents, 'Many');
  await mkdir(many);
  for (let i = 0; i < files; i += 1000)
    await Promise.all(
      Array.from({ length: Math.min(1000, files - i) }, (_, j) => writeFile(path.join(many, `note ${i + j}.wydoc`), '')),
    );
  await app.switchTo('main', { timeout: 60_000 });
  const second = await launchApp({ args: ['--app=lettra'], display: app.display, profile: app.profile });
  await second.exited;
  await app.x.waitForWindows((l) => byRole(l, 'wyr-lettra'), { timeout: 60_000 });

  const timedCalls = async () => {
    await app.switchTo('wyr-lettra');
    const out = [];
    for (let i = 0; i < calls; i++) {
      const t0 = performance.now();
      const { value } = await app.invoke('default_documents_dir', {});
      if (value !== app.profile.documents) throw new Error(`unexpected answer ${value}`);
      out.push(performance.now() - t0);
    }
    return out;
  };
  const idle = [];
  const open = [];
  let listed = [];
  for (let round = 0; round < rounds; round++) {
    idle.push(...(await timedCalls()));

    await app.switchTo('main');
    await app.execute((folder) => {
      window.__dialogOutcome = undefined;
      window.__marlune
        .invoke('plugin:dialog|open', { defaultPath: folder, filters: [{ name: 'Marlune files', extensions: ['wydoc'] }] })
        .then((value) => (window.__dialogOutcome = { value }));
    }, many);
    const dialog = byRole(
      await app.x.waitForWindows((l) => byRole(l, 'GtkFileChooserDialog'), { timeout: 120_000 }),
      'GtkFileChooserDialog',
    );
    const t0 = performance.now();
    const during = await timedCalls();
    open.push(...during);
    listed.push(performance.now() - t0);
    await app.x.run('xdotool', 'windowactivate', '--sync', dialog.id);
    await app.x.run('xdotool', 'key', 'Escape');
    await app.switchTo('main');
    await waitFor(() => app.execute(() => window.__dialogOutcome), { timeout: 180_000, message: 'the dialog answer' });
  }
  const fmt = (xs) => xs.map((x) => x.toFixed(0)).join(', ');
  console.log(
    `dialog over ${files} files: trivial call from another window while it is open: median ${median(open).toFixed(1)} ms, ` +
      `first of each round ${fmt(open.filter((_, i) => i % calls === 0))} ms, max ${Math.max(...open).toFixed(0)} ms; ` +
      `no dialog: median ${median(idle).toFixed(1)} ms, max ${Math.max(...idle).toFixed(0)} ms; ` +
      `ratio of medians ${(median(open) / median(idle)).toFixed(2)}, of maxima ${(Math.max(...open) / Math.max(...idle)).toFixed(2)}`,
  );
} finally {
  await app.stop();
}
