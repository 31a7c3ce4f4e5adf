/**
 * A Secret Service for a test: gnome-keyring in a D-Bus session of its own, its
 * keyring under the profile's data folder, unlocked with a throwaway password.
 *
 *   startKeyring(profile) -> Keyring
 *     Keyring: {
 *       env        { DBUS_SESSION_BUS_ADDRESS } to give the program
 *       lookup()   the account token stored by the program ("" when none), by secret-tool
 *       stop()     ends the session bus and the keyring with it
 *     }
 */
import { execFile, spawn } from 'node:child_process';

export function startKeyring(profile) {
  const env = { ...process.env, ...profile.env };
  const child = spawn(
    'dbus-run-session',
    ['--', 'bash', '-c', 'printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && echo "$DBUS_SESSION_BUS_ADDRESS" && exec cat'],
    { env, stdio: ['pipe', 'pipe', 'inherit'] },
  );
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the keyring did not start')), 30_000);
    child.once('exit', (code) => reject(new Error(`the keyring session ended (${code})`)));
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const line = out.split('\n')[0];
      if (!out.includes('\n')) return;
      clearTimeout(timer);
      const busEnv = { DBUS_SESSION_BUS_ADDRESS: line.trim() };
      resolve({
        env: busEnv,
        lookup: () =>
          new Promise((done) =>
            execFile('secret-tool', ['lookup', 'app', 'app.pelmora.marlune'], { env: { ...env, ...busEnv } }, (err, stdout) =>
              done(err ? '' : stdout),
            ),
          ),
        stop: () =>
          new Promise((done) => {
            if (child.exitCode !== null) return done();
            child.removeAllListeners('exit');
            child.once('exit', () => done());
            child.stdin.end();
            setTimeout(() => child.kill('SIGKILL'), 10_000).unref();
          }),
      });
    });
  });
}
