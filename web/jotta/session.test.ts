import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DirectoryEntry } from '../host/native';
import { hasPendingSaves } from '../editor-kit/pendingSaves';
import { MAX_DOCUMENT_CHARS, TooLargeText } from '../documents/openLimits';
import { NOTE_SAVE_WAIT_MS, NotesSession, type NotesServices } from './session';

const PRODUCT = '/home/u/Documents/Pelmora Marlune';
const FOLDER = `${PRODUCT}/Notes`;
const file = (name: string) => `${FOLDER}/${name}.wynote`;

// A notes folder in memory, with writes that can be held open or made to fail.
function world() {
  const files = new Map<string, string>();
  const writes: Array<[string, string]> = [];
  let hold: Promise<void> | null = null;
  let failWrites = false;
  let ids = 0;
  const services: NotesServices = {
    defaultDocumentsDir: vi.fn(async () => PRODUCT),
    listDirectory: vi.fn(async (path: string): Promise<DirectoryEntry[]> => {
      const prefix = `${path}/`;
      const names = [...files.keys()].filter((p) => p.startsWith(prefix)).map((p) => p.slice(prefix.length));
      if (names.length === 0) throw 'No such file or directory (os error 2)';
      return names
        .filter((n) => !n.startsWith('.'))
        .map((name) => ({ name, path: prefix + name, is_dir: false, size: 1, modified: 1, kind: 'note' as const }));
    }),
    readTextFile: vi.fn(async (path: string) => {
      const text = files.get(path);
      if (text === undefined) throw 'No such file or directory (os error 2)';
      return text;
    }),
    writeTextFile: vi.fn(async (path: string, contents: string) => {
      if (hold) await hold;
      if (failWrites) throw 'Permission denied (os error 13)';
      files.set(path, contents);
      writes.push([path, contents]);
      return null;
    }),
    newId: () => `dnew${++ids}`,
    now: () => Date.now(),
    confirm: vi.fn(async () => true),
  };
  const session = new NotesSession(services);
  // The editor as the view runs it: loaded with each note's body, typed into by the test.
  let editor: { path: string; html: string; serial: number } | null = null;
  session.subscribe(() => {
    const current = session.getState().current;
    if (current && current.serial > 0 && current.serial !== editor?.serial) {
      editor = { path: current.path, html: current.body, serial: current.serial };
    }
    if (!current) editor = null;
  });
  session.attachEditor((path) => (editor && editor.path === path ? editor.html : null));
  const type = (html: string) => {
    editor!.html = html;
    session.scheduleSave();
  };
  const note = (name: string, fields: Record<string, unknown>) => files.set(file(name), JSON.stringify(fields));
  const held = () => {
    let release!: () => void;
    hold = new Promise<void>((r) => (release = r));
    return () => {
      hold = null;
      release();
    };
  };
  return {
    files,
    writes,
    services,
    session,
    type,
    note,
    held,
    failWrites: (on: boolean) => (failWrites = on),
    state: () => session.getState(),
    body: (name: string) => JSON.parse(files.get(file(name))!),
  };
}

const wait = (ms: number) => vi.advanceTimersByTimeAsync(ms);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2026, 11, 16, 9));
});
afterEach(() => {
  vi.useRealTimers();
});

describe('opening the notes folder', () => {
  it('makes a missing folder with its marker and shows the empty state', async () => {
    const w = world();
    await w.session.open();
    expect(w.writes).toEqual([[`${FOLDER}/.wyrnotes`, '1']]);
    expect(w.state()).toMatchObject({ folder: FOLDER, notes: [], current: null, status: '', loaded: true });
  });

  it('opens the newest note of an existing folder and writes nothing', async () => {
    const w = world();
    w.note('old', { id: 'old', title: 'Old', body: '<p>o</p>', updated: 100 });
    w.note('new', { id: 'new', title: 'New', body: '<p>n</p>', updated: 200 });
    await w.session.open();
    expect(w.state().notes.map((n) => n.id)).toEqual(['new', 'old']);
    expect(w.state().current).toMatchObject({ path: file('new'), title: 'New', body: '<p>n</p>' });
    await wait(2000);
    expect(w.writes).toEqual([]);
    expect(w.state().status).toBe('');
  });

  it.each([
    ['the product folder is unknown', 'defaultDocumentsDir', "Couldn't open the Notes folder. no home"],
    ['the marker cannot be written', 'writeTextFile', "Couldn't open the Notes folder. no home"],
  ] as const)('reports when %s and loads nothing', async (_, failing, status) => {
    const w = world();
    vi.mocked(w.services[failing]).mockRejectedValue('no home');
    await w.session.open();
    expect(w.state()).toMatchObject({ folder: '', notes: [], status });
  });

  it('reports a folder that cannot be listed after its marker was written', async () => {
    const w = world();
    vi.mocked(w.services.listDirectory).mockRejectedValue('Permission denied (os error 13)');
    await w.session.open();
    expect(w.state().status).toBe("Couldn't read the Notes folder. Permission denied (os error 13)");
    expect(w.state().folder).toBe(FOLDER);
  });
});

describe('a note too large to show', () => {
  it.each([
    ['a note past the file bound', MAX_DOCUMENT_CHARS, false, TooLargeText.file],
    ['a note with a 2 MB paragraph', 2 * 1024 * 1024, false, 'It holds a paragraph longer than 1,000,000 characters.'],
    ['a note the host refuses to read as too large', 1, true, TooLargeText.file],
  ])('%s keeps its row, is not loaded, says why, and is never written', async (_, size, refusedByHost, reason) => {
    const w = world();
    w.note('big', { id: 'big', title: 'Big', body: `<p>${'a'.repeat(size)}</p>`, updated: 200 });
    if (refusedByHost) {
      const read = vi.mocked(w.services.readTextFile).getMockImplementation()!;
      vi.mocked(w.services.readTextFile).mockImplementation(async (path) =>
        path === file('big') ? Promise.reject('file too large to open as text: more than 576 MiB') : read(path),
      );
    }
    w.note('small', { id: 'small', title: 'Small', body: '<p>s</p>', updated: 100 });
    const before = w.files.get(file('big'));
    await w.session.open();
    expect(w.state().notes.map((n) => n.path)).toEqual(expect.arrayContaining([file('big'), file('small')]));
    expect(w.state().current).toBeNull();
    expect(w.state().status).toBe(`Couldn't open that file as a Marlune document. ${reason}`);
    await w.session.select(file('small'));
    expect(w.state().current).toMatchObject({ path: file('small'), body: '<p>s</p>' });
    await wait(2000);
    expect(w.writes).toEqual([]);
    expect(w.files.get(file('big'))).toBe(before);
  });
});

describe('creating and deleting', () => {
  it('writes a new note as one compact record named after its id', async () => {
    const w = world();
    await w.session.open();
    await w.session.createNote();
    expect(w.files.get(file('dnew1'))).toBe(`{"id":"dnew1","title":"","body":"<p></p>","updated":${Date.now()}}`);
    expect(w.state().notes[0]).toEqual({ id: 'dnew1', path: file('dnew1'), title: '', updated: Date.now(), preview: '' });
    expect(w.state().current?.path).toBe(file('dnew1'));
    expect(w.state().status).toBe('');
  });

  it('retries the folder for a new note, and creates nothing while it stays unknown', async () => {
    const w = world();
    vi.mocked(w.services.defaultDocumentsDir).mockRejectedValueOnce('busy').mockRejectedValueOnce('still busy');
    await w.session.open();
    await w.session.createNote();
    expect(w.state().status).toBe("Couldn't open the Notes folder. still busy");
    expect([...w.files.keys()]).toEqual([]);
    await w.session.createNote();
    expect(w.state().folder).toBe(FOLDER);
    expect(w.state().notes.map((n) => n.path)).toEqual([file('dnew1')]);
    expect([...w.files.keys()].every((p) => p.startsWith(`${FOLDER}/`))).toBe(true);
  });

  it('reports a new note that cannot be written and changes nothing', async () => {
    const w = world();
    w.note('a', { id: 'a', title: 'A', body: '<p>a</p>', updated: 1 });
    await w.session.open();
    w.failWrites(true);
    await w.session.createNote();
    expect(w.state().status).toBe("Couldn't create note");
    expect(w.state().notes.map((n) => n.id)).toEqual(['a']);
    expect(w.state().current?.path).toBe(file('a'));
  });

  it('asks before deleting, empties the file on OK and shows the first remaining note', async () => {
    const w = world();
    w.note('a', { id: 'a', title: '', body: '<p>a</p>', updated: 2 });
    w.note('b', { id: 'b', title: 'B', body: '<p>b</p>', updated: 1 });
    await w.session.open();
    vi.mocked(w.services.confirm).mockResolvedValueOnce(false);
    await w.session.deleteNote();
    expect(w.services.confirm).toHaveBeenLastCalledWith('Delete "a"?');
    expect(w.state().notes).toHaveLength(2);
    await w.session.deleteNote();
    expect(w.files.get(file('a'))).toBe('');
    expect(w.state().notes.map((n) => n.id)).toEqual(['b']);
    expect(w.state().current?.path).toBe(file('b'));
    await w.session.deleteNote();
    expect(w.state()).toMatchObject({ notes: [], current: null });
  });

  it('names a note with an empty title "Untitled note" in the question', async () => {
    const w = world();
    await w.session.open();
    await w.session.createNote();
    await w.session.deleteNote();
    expect(w.services.confirm).toHaveBeenCalledWith('Delete "Untitled note"?');
  });
});

describe('autosave', () => {
  it('writes once, 500 ms after the last of quick changes, and updates the row in place', async () => {
    const w = world();
    w.note('a', { id: 'a', title: 'A', body: '<p></p>', updated: 2, extra: [1] });
    w.note('b', { id: 'b', title: 'B', body: '<p>b</p>', updated: 1 });
    await w.session.open();
    w.type('<p>x</p>');
    await wait(300);
    w.type('<p>xy</p>');
    w.session.setTitle('Zed');
    expect(w.state().status).toBe('Editing…');
    expect(w.state().notes[0].title).toBe('A');
    await wait(NOTE_SAVE_WAIT_MS - 1);
    expect(w.writes).toEqual([]);
    await wait(1);
    expect(w.writes).toHaveLength(1);
    expect(w.files.get(file('a'))).toBe(`{"id":"a","title":"Zed","body":"<p>xy</p>","updated":${Date.now()},"extra":[1]}`);
    expect(w.state().status).toBe('Saved');
    expect(w.state().notes.map((n) => [n.title, n.preview])).toEqual([
      ['Zed', 'xy'],
      ['B', 'b'],
    ]);
  });

  it('keeps the row as it was and the note open when a save fails', async () => {
    const w = world();
    w.note('a', { id: 'a', title: 'A', body: '<p>a</p>', updated: 2 });
    w.note('b', { id: 'b', title: 'B', body: '<p>b</p>', updated: 1 });
    await w.session.open();
    w.failWrites(true);
    w.type('<p>lost?</p>');
    await w.session.select(file('b'));
    expect(w.state().status).toBe("Couldn't save");
    expect(w.state().current?.path).toBe(file('a'));
    expect(w.state().notes[0]).toMatchObject({ preview: 'a', updated: 2 });
    w.failWrites(false);
    w.type('<p>kept</p>');
    await w.session.select(file('b'));
    expect(w.body('a').body).toBe('<p>kept</p>');
    expect(w.state().current?.path).toBe(file('b'));
  });

  it('writes a file without an id with no id member', async () => {
    const w = world();
    w.note('bare', { title: 'Bare' });
    await w.session.open();
    w.type('<p>t</p>');
    await wait(NOTE_SAVE_WAIT_MS);
    expect(Object.keys(w.body('bare'))).toEqual(['title', 'body', 'updated']);
  });

  it('saves to the file it was read from when two files share one id', async () => {
    const w = world();
    w.note('one', { id: 'dup', title: 'One', body: '<p>1</p>', updated: 2 });
    w.note('two', { id: 'dup', title: 'Two', body: '<p>2</p>', updated: 1 });
    await w.session.open();
    await w.session.select(file('two'));
    w.type('<p>2!</p>');
    await wait(NOTE_SAVE_WAIT_MS);
    expect(w.body('two').body).toBe('<p>2!</p>');
    expect(w.body('one').body).toBe('<p>1</p>');
  });
});

describe('a save stays with its note', () => {
  const twoNotes = async () => {
    const w = world();
    w.note('a', { id: 'a', title: 'A', body: '<p>a</p>', updated: 2 });
    w.note('b', { id: 'b', title: 'B', body: '<p>b</p>', updated: 1 });
    await w.session.open();
    return w;
  };

  it('writes a waiting change into its own file before another note is shown', async () => {
    const w = await twoNotes();
    w.type('<p>a edited</p>');
    await w.session.select(file('b'));
    expect(w.writes.map(([p]) => p)).toEqual([file('a')]);
    expect(w.body('a').body).toBe('<p>a edited</p>');
    expect(w.state().current).toMatchObject({ path: file('b'), body: '<p>b</p>' });
    await wait(2000);
    expect(w.writes).toHaveLength(1);
  });

  it('keeps edits typed while a write runs in the note they were typed into', async () => {
    const w = await twoNotes();
    w.type('<p>first</p>');
    await wait(NOTE_SAVE_WAIT_MS);
    const release = w.held();
    w.type('<p>first second</p>'); // the first write is still running
    const switching = w.session.select(file('b'));
    w.type('<p>first second third</p>'); // typed while the switch waits
    release();
    await switching;
    expect(w.body('a').body).toBe('<p>first second third</p>');
    expect(w.body('b').body).toBe('<p>b</p>');
    expect(w.state().current?.path).toBe(file('b'));
    w.type('<p>b typed</p>');
    await wait(NOTE_SAVE_WAIT_MS);
    expect(w.body('a').body).toBe('<p>first second third</p>');
    expect(w.body('b').body).toBe('<p>b typed</p>');
  });

  it('carries out a waiting save before a new note is made', async () => {
    const w = await twoNotes();
    w.type('<p>before new</p>');
    await w.session.createNote();
    expect(w.body('a').body).toBe('<p>before new</p>');
    expect(w.body('dnew1').body).toBe('<p></p>');
  });

  it('is carried out when the page asks for pending saves', async () => {
    const w = await twoNotes();
    w.type('<p>closing</p>');
    expect(hasPendingSaves()).toBe(true);
    await w.session.flush();
    expect(w.body('a').body).toBe('<p>closing</p>');
    expect(hasPendingSaves()).toBe(false);
  });

  it('uses the last text of an editor that went away', async () => {
    const w = await twoNotes();
    w.type('<p>tab closing</p>');
    w.session.editorReleased(file('a'), '<p>tab closing</p>');
    w.session.attachEditor(() => null);
    await wait(NOTE_SAVE_WAIT_MS);
    expect(w.body('a').body).toBe('<p>tab closing</p>');
  });
});
