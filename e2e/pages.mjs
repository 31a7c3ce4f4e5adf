// Helpers the end-to-end tests share on top of the harness: the profile's settings
// file, the launcher window and its tab strip.
import assert from 'node:assert/strict';
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { waitFor } from './harness.mjs';

/**
 * A stand-in default handler for the URI `schemes`, found by GIO the way the user's own
 * would be: it appends `words` (shell words; "$1" is the address) as a line to the file
 * it answers with.
 */
export async function stubDefaultHandler(profile, schemes, words = '"$1"') {
  const opened = path.join(profile.root, 'opened.txt');
  const script = path.join(profile.root, 'opener.sh');
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' ${words} >> '${opened}'\n`);
  await chmod(script, 0o755);
  const apps = path.join(profile.data, 'applications');
  await mkdir(apps, { recursive: true });
  const types = schemes.map((s) => `x-scheme-handler/${s};`).join('');
  await writeFile(path.join(apps, 'marlune-test-opener.desktop'),
    `[Desktop Entry]\nType=Application\nName=Opener\nExec=${script} %u\nMimeType=${types}\n`);
  const defaults = schemes.map((s) => `x-scheme-handler/${s}=marlune-test-opener.desktop\n`).join('');
  await writeFile(path.join(profile.config, 'mimeapps.list'), `[Default Applications]\n${defaults}`);
  return opened;
}

export const settingsFile = (profile) => path.join(profile.config, 'app.pelmora.marlune', 'settings.json');

/** The settings file as JSON, or null while it is missing or unreadable. */
export async function readSettings(profile) {
  try {
    return JSON.parse(await readFile(settingsFile(profile), 'utf8'));
  } catch {
    return null;
  }
}

/** Writes the settings file before the program starts. */
export async function saveSettings(profile, settings) {
  await mkdir(path.dirname(settingsFile(profile)), { recursive: true });
  await writeFile(settingsFile(profile), JSON.stringify(settings, null, 2));
}

/** The X window of `main`, once it is mapped. */
export async function mainWindow(app) {
  const list = await app.x.waitForWindows((l) => l.some((w) => w.role === 'main' && w.mapped), { timeout: 60_000 });
  return list.find((w) => w.role === 'main');
}

/** The tab strip as titles, "*" after the active tab. */
export const tabStrip = (app) =>
  app.execute(() =>
    [...document.querySelectorAll('.tab')].map(
      (t) => t.querySelector('.tab-title').textContent + (t.classList.contains('is-active') ? '*' : ''),
    ),
  );

export async function waitForStrip(app, expected) {
  await waitFor(async () => JSON.stringify(await tabStrip(app)) === JSON.stringify(expected), {
    message: `the strip ${JSON.stringify(expected)}`,
    timeout: 30_000,
  }).catch(async (err) => {
    assert.deepEqual(await tabStrip(app), expected, err.message);
  });
}
