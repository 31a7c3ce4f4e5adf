// The library the web processes load first, which keeps the engine's allocator from
// splitting their mappings until the kernel's bound stands them still (its effect on the
// mappings: tests/native/platform/page_shim_test.cpp); the programs the app opens start
// without it.
import { after, before, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { helpersOf, makeProfile, startApp, waitFor } from './harness.mjs';
import { stubDefaultHandler } from './pages.mjs';

// Each web process of the program run with `profile`: its pid and environment.
async function webProcesses(profile) {
  const found = [];
  for (const pid of await helpersOf(profile.home, 'WebKitWebProces')) {
    const vars = await readFile(`/proc/${pid}/environ`, 'utf8').catch(() => null);
    if (vars !== null) found.push({ pid, vars: vars.split('\0') });
  }
  return found;
}
const mappings = async (pid) => (await readFile(`/proc/${pid}/maps`, 'utf8')).split('\n').filter(Boolean);

let app;
let profile;
let opened;
before(async () => {
  profile = await makeProfile();
  opened = await stubDefaultHandler(profile, ['https'], '"$1 ${LD_PRELOAD-unset}"');
  app = await startApp({ profile });
  await app.switchTo('main');
});
after(async () => {
  await app?.stop();
  await profile?.remove();
});

it('loads the library into every web process', async () => {
  const web = await waitFor(async () => {
    const all = await webProcesses(profile);
    return all.length > 0 && all;
  }, { message: 'the web process' });
  for (const { pid, vars } of web) {
    const lines = await mappings(pid).catch(() => null);
    if (!lines) continue; // the splash's own process, ended meanwhile
    assert.ok(lines.some((line) => line.includes('/memfd:marlune-page-shim')), `the library in ${pid}`);
    assert.match(vars.find((v) => v.startsWith('LD_PRELOAD=')) ?? '', /^LD_PRELOAD=\/proc\/\d+\/fd\/\d+$/);
  }
});

it('opens an address in a handler started with the environment the app was given', async () => {
  assert.deepEqual(await app.invoke('plugin:shell|open', { path: 'https://example.org/shim' }), { value: null });
  const text = await waitFor(async () => existsSync(opened) && (await readFile(opened, 'utf8')), { message: 'the default handler' });
  assert.equal(text.trim(), 'https://example.org/shim unset');
});
