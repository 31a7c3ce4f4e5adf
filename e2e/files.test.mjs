// The local file commands from a page of the real executable: write a file into a
// folder that does not exist yet, list the folder, read the file back, delete it.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { startApp } from './harness.mjs';

// Runs the command in the page and hands back { value, keys } or { rejected }: keys are
// the member names of each answer object in the order the page sees them, taken in
// the page, since the driver's own transport does not keep member order.
function call(app, cmd, args) {
  return app.executeAsync(
    (c, a, done) => {
      const keysOf = (v) => (Array.isArray(v) ? v.map(keysOf) : v && typeof v === 'object' ? Object.keys(v) : null);
      window.__marlune.invoke(c, a).then(
        (value) => done({ value, keys: keysOf(value) }),
        (rejected) => done({ rejected }),
      );
    },
    cmd,
    args,
  );
}

describe('file commands from a page', () => {
  let app;
  before(async () => {
    app = await startApp();
    await app.switchTo('main', { timeout: 60_000 });
  });
  after(() => app?.stop());

  it('writes, lists, reads back and deletes a document in a new folder', async () => {
    const product = await call(app, 'default_documents_dir', {});
    assert.deepEqual(product, { value: path.join(app.profile.documents, 'Pelmora Marlune'), keys: null });

    const folder = path.join(product.value, 'Trip notes', 'Día 1');
    const file = path.join(folder, 'Plan é.wydoc');
    const contents = '\uFEFF{"title":"Plan é"}\nline two\r\n';
    assert.deepEqual(await call(app, 'write_text_file', { path: file, contents }), { value: null, keys: null });
    assert.equal(readFileSync(file, 'utf8'), contents);

    const listed = await call(app, 'list_directory', { path: folder });
    assert.equal(listed.value.length, 1);
    const [row] = listed.value;
    assert.deepEqual(listed.keys, [['name', 'path', 'is_dir', 'size', 'modified', 'kind']]);
    assert.deepEqual(
      { ...row, modified: undefined },
      { name: 'Plan é.wydoc', path: file, is_dir: false, size: Buffer.byteLength(contents), modified: undefined, kind: 'lettra' },
    );
    assert.ok(Math.abs(row.modified - Date.now() / 1000) < 600, `modified ${row.modified}`);

    assert.deepEqual(await call(app, 'read_text_file', { path: file }), { value: contents, keys: null });
    assert.deepEqual(await call(app, 'file_exists', { path: file }), { value: true, keys: null });

    assert.deepEqual(await call(app, 'delete_file', { path: file }), { value: null, keys: null });
    assert.equal(existsSync(file), false);
    assert.deepEqual(await call(app, 'file_exists', { path: file }), { value: false, keys: null });
    assert.deepEqual(await call(app, 'list_directory', { path: folder }), { value: [], keys: [] });
    assert.deepEqual(await call(app, 'read_text_file', { path: file }), {
      rejected: 'No such file or directory (os error 2)',
    });
  });

  // Small requests go as script messages; from a megabyte on, the body is streamed, read to
  // its end and parsed on a worker, and the write runs as a task.
  for (const [label, units] of [['a small', 10], ['a just-under-a-megabyte', 60_000], ['a several-megabyte', 400_000]]) {
    it(`writes and reads back ${label} document byte for byte`, async () => {
      const file = path.join(app.profile.documents, `sized-${units}.txt`);
      const contents = await app.execute((n) => {
        const text = 'aé€😀\n\u0000"\\'.repeat(n);
        window.__sized = text;
        return text.length;
      }, units);
      const written = await app.executeAsync((file, done) => {
        window.__marlune.invoke('write_text_file', { path: file, contents: window.__sized }).then(
          (value) => done({ value }),
          (rejected) => done({ rejected }),
        );
      }, file);
      assert.deepEqual(written, { value: null });
      const expected = 'aé€😀\n\u0000"\\'.repeat(units);
      assert.equal(contents, expected.length);
      assert.equal(readFileSync(file, 'utf8'), expected);
      const same = await app.executeAsync((file, done) => {
        window.__marlune.invoke('read_text_file', { path: file }).then((text) => done(text === window.__sized), () => done(false));
      }, file);
      assert.equal(same, true);
    });
  }

  it('keeps a character whose two halves straddle the cut between two parts of a request', async () => {
    const file = path.join(app.profile.documents, 'straddling.txt');
    const answer = await app.executeAsync((file, done) => {
      // The request's text is cut every 2^20 UTF-16 units: put an emoji's first half last.
      const prefix = JSON.stringify({ cmd: 'write_text_file', args: { path: file, contents: '' } }).length - 3;
      const contents = 'a'.repeat((1 << 20) - 1 - prefix) + '\u{1F600}' + 'b'.repeat(1000);
      window.__marlune.invoke('write_text_file', { path: file, contents }).then(
        () => done(contents.length),
        (rejected) => done({ rejected }),
      );
    }, file);
    assert.equal(typeof answer, 'number', JSON.stringify(answer));
    const written = readFileSync(file, 'utf8');
    assert.equal(written.length, answer);
    assert.match(written, /a\u{1F600}b/u);
  });

  it('writes a request given in pieces as the one text they make, a pair split between two pieces at a cut kept whole', async () => {
    const file = path.join(app.profile.documents, 'pieces.txt');
    const answer = await app.executeAsync((file, done) => {
      const head = `{"cmd":"write_text_file","args":{"path":${JSON.stringify(file)},"contents":"`;
      // The first piece ends with an emoji's first half just where the first part ends.
      const first = head + 'a'.repeat((1 << 20) - 1 - head.length) + '\ud83d';
      const pieces = [first, '', '\ude00' + 'b'.repeat(3 << 20), 'é\\"c', '"}}'];
      window.__marlune.invokeText(pieces).then(
        () => done(JSON.parse(pieces.join('')).args.contents),
        (rejected) => done({ rejected }),
      );
    }, file);
    assert.equal(typeof answer, 'string', JSON.stringify(answer));
    assert.equal(readFileSync(file, 'utf8'), answer);
    assert.match(answer, /a\u{1F600}b/u);
  });

  it('answers the user folders with their members in key order', async () => {
    const { value, keys } = await call(app, 'user_directories', {});
    assert.deepEqual(keys, ['desktop', 'documents', 'downloads', 'home', 'marlune', 'pictures', 'videos']);
    assert.equal(value.documents, app.profile.documents);
    assert.equal(value.marlune, path.join(app.profile.documents, 'Pelmora Marlune'));
    assert.equal(value.home, app.profile.home);
    // Named in user-dirs.dirs but not on disk: not resolved.
    assert.equal(value.pictures, '');
  });

  it('lists a missing folder as an error, not as an empty folder', async () => {
    assert.deepEqual(await call(app, 'list_directory', { path: path.join(app.profile.home, 'Nowhere') }), {
      rejected: 'No such file or directory (os error 2)',
    });
  });
});
