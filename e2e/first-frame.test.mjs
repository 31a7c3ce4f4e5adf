// The first frames of a window, captured from the X server from the moment it is mapped
// until its page is in place: never one flat colour (a hidden page has not rendered yet,
// and its first frames after the map are its empty ground or its background alone, so
// the window must show something painted in their place), always in the stored theme,
// and then the page itself.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp, makeProfile, waitFor } from './harness.mjs';
import { saveSettings } from './pages.mjs';

/** Colour count, pixel hash and mean brightness (0..1) of what the window shows now. */
async function capture(x, id) {
  const text = await x.run('import', '-silent', '-window', id, '-format', '%k %# %[fx:mean]\\n', 'info:');
  const [colours, hash, mean] = text.trim().split('\n')[0].split(' ');
  return { colours: Number(colours), hash, mean: Number(mean) };
}

/** How many colours the window's top strip shows now: one while the stand-in (a centred
 *  mark on a flat ground) covers it, more once the page has drawn its title bar there. */
async function titleStripColours(x, id) {
  const text = await x.run('import', '-silent', '-window', id, '-crop', '1200x40+0+0', '+repage', '-format', '%k\\n', 'info:');
  return Number(text.trim().split('\n')[0]);
}

/** The window with `role`, captured as soon as it is seen mapped. */
async function captureAtMap(x, role) {
  const roles = new Map();
  return waitFor(
    async () => {
      const tree = await x.run('xwininfo', '-root', '-tree');
      for (const [, id] of tree.matchAll(/^\s+(0x[0-9a-f]+) .*\("marlune" "Marlune"\)/gm)) {
        if (!roles.has(id)) roles.set(id, /"(.*)"/.exec(await x.prop(id, 'WM_WINDOW_ROLE').catch(() => ''))?.[1]);
        if (roles.get(id) !== role) continue;
        const info = await x.run('xwininfo', '-id', id).catch(() => '');
        if (/Map State: IsViewable/.test(info)) return { id, first: await capture(x, id) };
      }
      return null;
    },
    { timeout: 90_000, interval: 10, message: `${role} mapped` },
  );
}

describe('a window at map', () => {
  for (const [args, role, theme] of [
    [[], 'main', 'light'],
    [[], 'main', 'dark'],
    [['--app=tallix'], 'wyr-tallix', 'dark'],
  ]) {
    it(`${role} ${args.join(' ')} shows a painted frame in the ${theme} theme, then its page`, async () => {
      const profile = await makeProfile();
      await saveSettings(profile, { onboarded: true, theme });
      const app = await launchApp({ args, profile });
      try {
        const { id, first } = await captureAtMap(app.x, role);
        const seen = [first];
        // The stand-in does not stay: the page's own content follows. Everything shown on
        // the way, the hand-over included, is looked at.
        await waitFor(
          async () => {
            seen.push(await capture(app.x, id));
            return (await titleStripColours(app.x, id)) > 1;
          },
          { timeout: 60_000, interval: 10, message: 'the page in place of the first frame' },
        );
        for (const [i, frame] of seen.entries()) {
          const when = i === 0 ? 'at map' : `${i} captures after the map`;
          assert.ok(frame.colours > 1, `the capture ${when} is one flat colour`);
          assert.equal(frame.mean < 0.5 ? 'dark' : 'light', theme, `the capture ${when}: mean brightness ${frame.mean}`);
        }
      } finally {
        await app.stop();
        await profile.remove();
      }
    });
  }
});
