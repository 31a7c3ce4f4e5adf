// The bridge's trust boundary and the window services, in the real executable.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { readFile, symlink, writeFile } from 'node:fs/promises';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { stubDefaultHandler } from './pages.mjs';

describe('our own origin only', () => {
  let app;
  let server;
  const requests = [];
  before(async () => {
    server = http.createServer((req, res) => {
      requests.push(req.url);
      if (req.url.startsWith('/frame.html')) {
        const target = new URL(req.url, 'http://x').searchParams.get('target');
        res.writeHead(200, { 'Content-Type': 'text/html' });
        res.end(`<script>
          const body = JSON.stringify({ cmd: 'write_text_file', args: { path: ${JSON.stringify(target)}, contents: 'x' } });
          const report = (r) => parent.postMessage(Object.assign(r, { host: typeof window.__MARLUNE__ }), '*');
          Promise.allSettled([
            fetch('marlune://app/.ipc', { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body }).then((r) => r.text()),
            fetch('marlune://app/.ipc', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body }).then((r) => r.text()),
          ]).then((all) => report({ all: all.map((a) => a.status + ':' + (a.value ?? String(a.reason))) }));
        </script>`);
        return;
      }
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<p>elsewhere</p>');
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
    server?.close();
  });

  for (const target of ['http://127.0.0.1:PORT/away.html', 'file:///etc/hostname', 'data:text/html,<p>x</p>',
    'about:blank', 'marlune://app/.ipc']) {
    it(`refuses a main-frame navigation to ${target.replace(/^(\w+):.*?([^/]*)$/, '$1 $2')}`, async () => {
      const url = target.replace('PORT', server.address().port);
      await app.switchTo('wyr-lettra');
      const before = await app.execute(() => location.href);
      await app.execute((u) => {
        window.__stillHere = true;
        location.href = u;
      }, url);
      // Give a navigation every chance to happen; the page must be the same document.
      await new Promise((r) => setTimeout(r, 1500));
      assert.equal(await app.execute(() => location.href), before);
      assert.equal(await app.execute(() => window.__stillHere === true), true);
      assert.ok(!requests.some((r) => r.startsWith('/away')));
    });
  }

  it('takes a window that loaded something else back to its own page', async () => {
    // about:srcdoc passes the navigation rule for the sake of srcdoc frames.
    await app.switchTo('wyr-lettra');
    const before = await app.execute(() => location.href);
    await app.execute(() => {
      location.href = 'about:srcdoc';
    });
    await waitFor(async () => (await app.execute(() => location.href)) === before &&
      (await app.execute(() => !!document.querySelector('#root')?.children.length)), { message: 'the page back' });
    assert.deepEqual(await app.invoke('plugin:window|is_visible'), { value: false });
  });

  it('loads no frame from another origin', async () => {
    await app.switchTo('wyr-lettra');
    await app.execute((src) => {
      const frame = document.createElement('iframe');
      frame.src = src;
      document.body.appendChild(frame);
    }, `http://127.0.0.1:${server.address().port}/frame.html?target=x`);
    await new Promise((r) => setTimeout(r, 1500));
    assert.ok(!requests.some((r) => r.startsWith('/frame.html')));
  });

  it('answers no command to a page of another origin', async () => {
    // A sandboxed frame has an origin of its own (null): the nearest a stranger's
    // script can come to the bridge.
    const target = path.join(app.profile.documents, 'written-by-a-stranger.txt');
    await app.switchTo('wyr-lettra');
    const report = await app.executeAsync((target, done) => {
      window.addEventListener('message', (e) => done(e.data), { once: true });
      const frame = document.createElement('iframe');
      frame.sandbox = 'allow-scripts';
      const body = JSON.stringify({ cmd: 'write_text_file', args: { path: target, contents: 'x' } });
      frame.srcdoc = `<script>
        const body = ${JSON.stringify(body)};
        Promise.allSettled(['text/plain', 'application/json'].map((type) =>
          fetch('marlune://app/.ipc', { method: 'POST', headers: { 'Content-Type': type }, body }).then((r) => r.text())))
          .then((all) => parent.postMessage({ host: typeof window.__MARLUNE__,
            all: all.map((a) => a.status + ':' + (a.value ?? String(a.reason))) }, '*'));
      <\/script>`;
      document.body.appendChild(frame);
    }, target);
    assert.equal(report.host, 'undefined', 'the page scripts are for our top frame only');
    assert.equal(report.all.length, 2);
    for (const outcome of report.all) assert.doesNotMatch(outcome, /"ok":true/);
    assert.equal(existsSync(target), false);
  });

  // Every kind of child frame, whatever the fetch mode: only our own top frame reaches a
  // command. The frames run their own fetch, not the page's binding.
  const frameKinds = {
    'a sandboxed srcdoc frame': (script) => {
      const f = document.createElement('iframe');
      f.sandbox = 'allow-scripts';
      f.srcdoc = `<script>${script}<\/script>`;
      document.body.appendChild(f);
    },
    'a srcdoc frame': (script) => {
      const f = document.createElement('iframe');
      f.srcdoc = `<script>${script}<\/script>`;
      document.body.appendChild(f);
    },
    'an about:blank frame': (script) => {
      const f = document.createElement('iframe');
      document.body.appendChild(f);
      f.contentWindow.eval(script);
    },
  };
  for (const [kind, make] of Object.entries(frameKinds)) {
    it(`runs no command for ${kind}`, async () => {
      const victim = path.join(app.profile.documents, `victim-${kind.replace(/\W+/g, '-')}.txt`);
      await writeFile(victim, 'keep me');
      await app.switchTo('main');
      const report = await app.executeAsync((victim, makeSource, done) => {
        const body = JSON.stringify({ cmd: 'delete_file', args: { path: victim } });
        const script = `
          const body = ${JSON.stringify(body)};
          // A Blob body once ended the whole program, inside the engine's reading of it.
          const tries = [{ mode: 'no-cors' }, { mode: 'no-cors', headers: { 'Content-Type': 'text/plain' } },
            { headers: { 'Content-Type': 'application/json' } }, { mode: 'same-origin' },
            { body: new Blob([body]) }, { mode: 'no-cors', body: new Blob([body], { type: 'application/json' }) }];
          const fetches = tries.map((t) => fetch('marlune://app/.ipc', Object.assign({ method: 'POST', body }, t))
            .then((r) => r.type === 'opaque' ? 'opaque' : r.text()));
          // The bridge's message handler is there in every frame of the view.
          const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.marlune;
          const messages = handler ? [handler.postMessage({ key: '', body }), handler.postMessage({ body }),
            handler.postMessage(body), handler.postMessage({ key: 'x'.repeat(32), body })] : [];
          Promise.allSettled([...fetches, ...messages])
            .then((all) => parent.postMessage({ probe: 'frame', handler: !!handler, fetches: fetches.length,
              all: all.map((a) => a.status + ':' + (a.value ?? String(a.reason))) }, '*'));`;
        window.addEventListener('message', function on(e) {
          if (e.data && e.data.probe === 'frame') {
            window.removeEventListener('message', on);
            done(e.data);
          }
        });
        (0, eval)(`(${makeSource})`)(script);
      }, victim, make.toString());
      assert.equal(report.all.length, report.fetches + (report.handler ? 4 : 0));
      for (const outcome of report.all) assert.doesNotMatch(outcome, /"ok":true/);
      for (const outcome of report.all.slice(report.fetches)) assert.match(outcome, /not allowed by ACL/);
      // The top frame's own call still works, and the file was never touched.
      assert.deepEqual(await app.invoke('file_exists', { path: victim }), { value: true });
      assert.equal(await readFile(victim, 'utf8'), 'keep me');
    });
  }

  it('refuses framework keys the grant does not admit, byte for byte', async () => {
    await app.switchTo('main');
    for (const key of ['plugin:window|hide', 'plugin:fs|write_text_file', 'plugin:window|Minimize']) {
      assert.deepEqual(await app.invoke(key), { error: `Command ${key} not allowed by ACL` });
    }
    assert.deepEqual(await app.invoke('plugin:window|is_visible'), { value: true });
  });
});

describe('dialogs and the window services', () => {
  let app;
  let main;
  before(async () => {
    app = await startApp();
    await app.switchTo('main');
    const list = await app.x.waitForWindows((l) => l.some((w) => w.role === 'main' && w.mapped), { timeout: 60_000 });
    main = list.find((w) => w.role === 'main');
  });
  after(() => app?.stop());

  const dialog = () =>
    app.x.waitForWindows((l) => l.some((w) => w.role === 'dialog' && w.mapped)).then((l) => l.find((w) => w.role === 'dialog'));
  const dialogGone = () => app.x.waitForWindows((l) => !l.some((w) => w.role === 'dialog' && w.mapped));
  const press = async (id, key) => app.x.run('xdotool', 'windowactivate', '--sync', id, 'key', '--clearmodifiers', key);

  it('alert returns at once and shows a message box', async () => {
    const took = await app.execute(() => {
      const t = performance.now();
      const value = alert('Saved elsewhere');
      return { ms: performance.now() - t, value: value === undefined };
    });
    assert.ok(took.ms < 200, `alert took ${took.ms} ms`);
    assert.equal(took.value, true);
    const box = await dialog();
    await press(box.id, 'Return');
    await dialogGone();
  });

  for (const [key, answer] of [['Escape', false], ['Return', true]]) {
    it(`confirm resolves to ${answer} for ${key}`, async () => {
      await app.execute(() => {
        window.__answer = undefined;
        const pending = confirm('Delete this?');
        window.__isPromise = pending instanceof Promise;
        pending.then((a) => (window.__answer = a));
      });
      assert.equal(await app.execute(() => window.__isPromise), true);
      const box = await dialog();
      await press(box.id, key);
      const got = await waitFor(async () => {
        // An unset answer comes back from the driver as null, not undefined.
        const a = await app.execute(() => (window.__answer === undefined ? 'pending' : window.__answer));
        return a === 'pending' ? null : { a };
      }, { message: 'the confirm answer' });
      assert.equal(got.a, answer);
      await dialogGone();
    });
  }

  // The page's own dialogs (here prompt, and confirm and alert of a frame, which the page
  // scripts do not replace) are the program's boxes, titled like the window.
  const pageDialog = async (script) => {
    await app.execute(`window.__answer = 'pending'; setTimeout(() => { window.__answer = ${script}; });`);
    const box = await dialog();
    assert.equal(box.title, main.title);
    return box;
  };
  const pageAnswer = () =>
    waitFor(async () => {
      const a = await app.execute(() => window.__answer);
      return a === 'pending' ? null : { a };
    }, { message: 'the page dialog answer' });

  for (const [keys, answer] of [[['Return'], 'https://'], [['type:example.org', 'Return'], 'example.org'], [['Escape'], null]]) {
    it(`prompt answers ${JSON.stringify(answer)} for ${keys.join(', ')}`, async () => {
      const box = await pageDialog("prompt('Link URL', 'https://')");
      for (const key of keys) {
        if (key.startsWith('type:')) await app.x.run('xdotool', 'windowactivate', '--sync', box.id, 'type', key.slice(5));
        else await press(box.id, key);
      }
      assert.deepEqual(await pageAnswer(), { a: answer });
      await dialogGone();
    });
  }

  for (const [key, answer] of [['Escape', false], ['Return', true]]) {
    it(`a frame's confirm answers ${answer} for ${key}`, async () => {
      await app.execute(() => {
        const frame = document.createElement('iframe');
        frame.id = 'dialog-frame';
        document.body.append(frame);
      });
      try {
        const box = await pageDialog("document.getElementById('dialog-frame').contentWindow.confirm('Leave?')");
        await press(box.id, key);
        assert.deepEqual(await pageAnswer(), { a: answer });
        await dialogGone();
      } finally {
        await app.execute(() => document.getElementById('dialog-frame')?.remove());
      }
    });
  }

  const state = () => app.x.netState(main.id);

  it('maximises and goes full screen for real', async () => {
    assert.deepEqual(await app.invoke('plugin:window|toggle_maximize'), { value: null });
    await waitFor(async () => /MAXIMIZED_VERT/.test(await state()) && /MAXIMIZED_HORZ/.test(await state()), {
      message: 'the maximised state',
    });
    assert.deepEqual(await app.invoke('plugin:window|is_maximized'), { value: true });
    await app.invoke('plugin:window|toggle_maximize');
    await waitFor(async () => !/MAXIMIZED/.test(await state()), { message: 'the restored state' });

    await app.invoke('plugin:window|set_fullscreen', { value: true });
    await waitFor(async () => /FULLSCREEN/.test(await state()), { message: 'full screen' });
    await waitFor(async () => (await app.invoke('plugin:window|is_fullscreen')).value === true);
    await app.invoke('plugin:window|set_fullscreen', { value: false });
    await waitFor(async () => !/FULLSCREEN/.test(await state()), { message: 'full screen left' });
  });

  it('moves the window by a drag started in the page', async () => {
    await app.execute(() => {
      window.__dragging = false;
      document.addEventListener('mousedown', () => {
        window.__marlune.invoke('plugin:window|start_dragging').then(() => (window.__dragging = true));
      }, { capture: true, once: true });
    });
    const start = (await app.x.windows()).find((w) => w.role === 'main');
    const fromX = start.x + 400;
    const fromY = start.y + 300;
    await app.x.run('xdotool', 'mousemove', '--sync', String(fromX), String(fromY));
    await app.x.run('xdotool', 'mousedown', '1');
    await waitFor(() => app.execute(() => window.__dragging), { message: 'the drag to start' });
    for (let i = 1; i <= 10; i++) {
      await app.x.run('xdotool', 'mousemove', '--sync', String(fromX + 20 * i), String(fromY + 10 * i));
    }
    await app.x.run('xdotool', 'mouseup', '1');
    const moved = await waitFor(async () => {
      const now = (await app.x.windows()).find((w) => w.role === 'main');
      return now.x - start.x > 100 ? now : null;
    }, { message: 'the window to move' });
    assert.ok(Math.abs(moved.y - start.y - 100) < 40, `moved to ${moved.x},${moved.y} from ${start.x},${start.y}`);
  });
  it('resizes the window by a drag started in the page', async () => {
    await app.execute(() => {
      window.__resizing = false;
      document.addEventListener('mousedown', () => {
        window.__marlune.invoke('plugin:window|start_resize_dragging', { value: 'SouthEast' })
          .then(() => (window.__resizing = true));
      }, { capture: true, once: true });
    });
    const start = (await app.x.windows()).find((w) => w.role === 'main');
    const fromX = start.x + start.width - 4;
    const fromY = start.y + start.height - 4;
    await app.x.run('xdotool', 'mousemove', '--sync', String(fromX), String(fromY));
    await app.x.run('xdotool', 'mousedown', '1');
    await waitFor(() => app.execute(() => window.__resizing), { message: 'the resize to start' });
    for (let i = 1; i <= 10; i++) {
      await app.x.run('xdotool', 'mousemove', '--sync', String(fromX + 12 * i), String(fromY + 8 * i));
    }
    await app.x.run('xdotool', 'mouseup', '1');
    const resized = await waitFor(async () => {
      const now = (await app.x.windows()).find((w) => w.role === 'main');
      return now.width - start.width > 60 ? now : null;
    }, { message: 'the window to grow' });
    assert.ok(resized.height - start.height > 40, `${resized.width}x${resized.height} from ${start.width}x${start.height}`);
    assert.deepEqual(await app.invoke('plugin:window|start_resize_dragging', { value: 'Up' }), {
      error: 'unknown resize direction "Up"',
    });
  });
});

describe('the page-wide link rule', () => {
  let app;
  let profile;
  let opened;
  before(async () => {
    // A stand-in default browser, found by GIO the way the user's own would be.
    profile = await makeProfile();
    opened = await stubDefaultHandler(profile, ['https', 'mailto']);
    app = await startApp({ profile });
    await app.switchTo('main');
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  const addLink = (href, target) =>
    app.execute((h, t) => {
      const a = document.createElement('a');
      a.href = h;
      if (t) a.target = t;
      a.id = 'probe-link';
      a.innerHTML = '<span id="probe-inner">open</span>';
      a.style.cssText = 'position:fixed;left:10px;top:10px;z-index:99999;padding:20px;background:#fff';
      document.getElementById('probe-link')?.remove();
      document.body.appendChild(a);
      window.__stillHere = true;
    }, href, target);

  it('opens a _blank web link with the default handler and stays on the page', async () => {
    await addLink('https://example.org/read?x=1', '_blank');
    await app.click(await app.find('#probe-inner'));
    const text = await waitFor(async () => existsSync(opened) && (await readFile(opened, 'utf8')), {
      message: 'the default handler',
    });
    assert.equal(text.trim(), 'https://example.org/read?x=1');
    assert.equal(await app.execute(() => window.__stillHere), true);
  });

  it('leaves other links to the web view', async () => {
    const before = existsSync(opened) ? await readFile(opened, 'utf8') : '';
    await addLink('https://example.org/same-window');
    await app.click(await app.find('#probe-link'));
    await addLink('file:///etc/hostname', '_blank');
    await app.click(await app.find('#probe-link'));
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(existsSync(opened) ? await readFile(opened, 'utf8') : '', before);
    assert.equal(await app.execute(() => window.__stillHere), true);
  });

  it('opens a very long address and refuses a path it cannot look at', async () => {
    // A crafted document's link: a recursive matcher overflowed the stack on it.
    const long = `https://example.org/${'a'.repeat(60_000)}`;
    assert.deepEqual(await app.invoke('plugin:shell|open', { path: long }), { value: null });
    await waitFor(async () => existsSync(opened) && (await readFile(opened, 'utf8')).includes(long), {
      message: 'the long address at the default handler',
    });
    const loop = path.join(profile.root, 'loop');
    await symlink(loop, loop);
    for (const target of [path.join(loop, 'x'), `/${'n'.repeat(300)}/x`]) {
      assert.deepEqual(await app.invoke('plugin:shell|open', { path: target }), { error: `Not allowed to open path ${target}` });
    }
  });
});
