// The program's own recvmsg (src/launch_guard.cpp) stands between the engine and the C
// library: the engine's read of each helper's pid goes through it.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { helpersOf, startApp, waitFor } from './harness.mjs';

describe('the launch guard', () => {
  let app;
  before(async () => {
    app = await startApp();
    await app.switchTo('main');
  });
  after(() => app?.stop());

  it("sees the engine's read of the pid of every helper it started", async () => {
    const counts = async () => (await app.invoke('plugin:test|launch_guard')).value;
    assert.equal((await counts()).active, true, 'the installed engine is one the guard stands in for');
    let helpers = [];
    const seen = await waitFor(async () => {
      // Listed first: a helper just started has its pid read right after.
      helpers = await helpersOf(app.profile.home);
      const now = await counts();
      return helpers.length >= 2 && now.pid_reads >= helpers.length ? now : null;
    }, { message: 'a pid read for each helper' });
    assert.equal(seen.answered, 0, `no helper ended before it said who it is (helpers ${helpers})`);
  });
});
