// The characters the interface draws itself must have a font on this machine, or the engine
// draws them as missing-glyph boxes: every non-ASCII character of the front end's own texts
// (its source and style sheets, comments left out), emoji as users put them in file names, and
// text in each script a user may type into a document. Answered by fontconfig, which the engine
// asks for its fallback fonts.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const WEB = path.resolve('web');

/** Emoji users put in file names and note titles: a document, a folder, a face, a flag part. */
const FILE_NAME_EMOJI = ['📄', '📁', '😀', '🎉'];

/**
 * Text users type, a phrase of each script. A font may cover a few letters of a script and not
 * the rest (the fallback font that draws Chinese has three Hangul syllables), so whole phrases
 * are asked for, not one letter each.
 */
const SCRIPT_SAMPLES = {
  Latin: 'Grüße, façade, Øresund, œuvre, Łódź',
  Greek: 'Καλημέρα κόσμε',
  Cyrillic: 'Привет, мир! Ўзбек, Ґанок',
  Arabic: 'مرحبا بالعالم، كيف حالك؟',
  Hebrew: 'שלום עולם, מה שלומך?',
  Devanagari: 'नमस्ते दुनिया, आप कैसे हैं?',
  Thai: 'สวัสดีชาวโลก สบายดีไหม',
  Chinese: '你好，世界。简体字与繁體字',
  Japanese: 'こんにちは、世界。カタカナと漢字',
  Korean: '안녕하세요, 세계! 한국어 문서를 씁니다',
  Emoji: '👍❤️🚀🌍😂🙏✅🔥',
};

async function sourceFiles(dir) {
  const out = [];
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...(await sourceFiles(full)));
    else if (/\.(tsx?|css)$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name)) out.push(full);
  }
  return out;
}

// Comments are the developers' own text, not the interface's.
const withoutComments = (text) => text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(^|[^:'"`\\])\/\/.*$/gm, '$1');

async function interfaceCharacters() {
  const found = new Map();
  for (const file of await sourceFiles(WEB)) {
    for (const ch of withoutComments(await readFile(file, 'utf8'))) {
      const cp = ch.codePointAt(0);
      // Variation selectors and joiners only steer the glyph before them.
      if (cp < 0x80 || (cp >= 0xfe00 && cp <= 0xfe0f) || cp === 0x200d) continue;
      if (!found.has(ch)) found.set(ch, path.relative(WEB, file));
    }
  }
  return found;
}

async function fontsCovering(cp) {
  const { stdout } = await run('fc-list', [`:charset=${cp.toString(16)}`, 'family']);
  return stdout.split('\n').filter(Boolean);
}

const hex = (ch) => `U+${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`;

describe('the interface’s own characters', () => {
  it('include the ones that drew as boxes on a fresh machine', async () => {
    const found = await interfaceCharacters();
    for (const ch of ['🗑', '＋', '·', '…', '◐']) assert.ok(found.has(ch), `${hex(ch)} ${ch} no longer in the sources`);
  });

  it('each have an installed font, and so do emoji in file names', async () => {
    const found = await interfaceCharacters();
    const missing = [];
    for (const [ch, file] of [...found, ...FILE_NAME_EMOJI.map((e) => [e, 'file names'])]) {
      if ((await fontsCovering(ch.codePointAt(0))).length === 0) missing.push(`${hex(ch)} ${ch} (${file})`);
    }
    assert.deepEqual(missing, [], `no font has:\n${missing.join('\n')}`);
  });
});

describe('text typed in each script', () => {
  for (const [script, sample] of Object.entries(SCRIPT_SAMPLES)) {
    it(`${script} has an installed font for every character`, async () => {
      const missing = [];
      for (const ch of new Set(sample)) {
        const cp = ch.codePointAt(0);
        if (cp < 0x80 || (cp >= 0xfe00 && cp <= 0xfe0f) || cp === 0x200d) continue;
        if ((await fontsCovering(cp)).length === 0) missing.push(`${hex(ch)} ${ch}`);
      }
      assert.deepEqual(missing, [], `no font has:\n${missing.join('\n')}`);
    });
  }
});
