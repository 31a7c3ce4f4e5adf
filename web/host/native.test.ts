import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost, type FakeHost } from '../testing/fake-host';

const bridge = vi.hoisted(() => ({ host: null as FakeHost | null }));
vi.mock('./bridge', () => ({ invoke: (cmd: string, args?: Record<string, unknown>) => bridge.host!.invoke(cmd, args) }));

import * as native from './native';

let host: FakeHost;
beforeEach(() => {
  host = bridge.host = createFakeHost();
});

describe('command wrappers', () => {
  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    ['readTextFile', () => native.readTextFile('/a.wydoc'), 'read_text_file', { path: '/a.wydoc' }],
    ['writeTextFile', () => native.writeTextFile('/a', 'x'), 'write_text_file', { path: '/a', contents: 'x' }],
    ['defaultDocumentsDir', () => native.defaultDocumentsDir(), 'default_documents_dir', {}],
    ['listDirectory', () => native.listDirectory('/d'), 'list_directory', { path: '/d' }],
    ['userDirectories', () => native.userDirectories(), 'user_directories', {}],
    ['startLinkCallback', () => native.startLinkCallback(), 'start_link_callback', {}],
    ['pickImageDataUrl', () => native.pickImageDataUrl(), 'pick_image_data_url', {}],
    ['cloudUploadFile', () => native.cloudUploadFile('t', 'u1', '/f'), 'cloud_upload_file', { jwt: 't', userId: 'u1', path: '/f' }],
    ['validateJwt', () => native.validateJwt('t'), 'validate_jwt', { jwt: 't' }],
  ])('%s passes exactly its keys and answers the value', async (_name, call, cmd, args) => {
    host.handlers[cmd] = () => 'answer';
    await expect(call()).resolves.toBe('answer');
    expect(host.calls).toEqual([[cmd, args]]);
  });

  it('rejects with the command error text itself', async () => {
    await expect(native.readTextFile('/missing')).rejects.toBe('No such file or directory (os error 2)');
  });

  it.each([
    ['signalReady', () => native.signalReady(), 'ready'],
    ['openExternal', () => native.openExternal('ftp://host'), 'plugin:shell|open'],
  ])('%s swallows every failure', async (_name, call, cmd) => {
    host.handlers[cmd] = () => {
      throw 'refused';
    };
    await expect(call()).resolves.toBeUndefined();
  });

  it('openExternal hands the target to the opener', async () => {
    host.handlers['plugin:shell|open'] = () => null;
    await native.openExternal('https://example.org');
    expect(host.calls).toEqual([['plugin:shell|open', { path: 'https://example.org' }]]);
  });
});

describe('pickSaveTarget', () => {
  it('proposes the name in the product folder with one file type', async () => {
    host.handlers.default_documents_dir = () => '/home/u/Documents/Pelmora Marlune';
    host.handlers['plugin:dialog|save'] = () => '/home/u/report.csv';
    await expect(native.pickSaveTarget('report', 'csv', 'CSV')).resolves.toBe('/home/u/report.csv');
    expect(host.calls[1]).toEqual([
      'plugin:dialog|save',
      { defaultPath: '/home/u/Documents/Pelmora Marlune/report.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] },
    ]);
  });

  it('proposes the bare file name when there is no product folder', async () => {
    host.handlers.default_documents_dir = () => {
      throw 'no home';
    };
    host.handlers['plugin:dialog|save'] = () => null;
    await expect(native.pickSaveTarget('Untitled document', 'wydoc', 'Document')).resolves.toBeNull();
    expect(host.calls[1][1]).toMatchObject({ defaultPath: 'Untitled document.wydoc' });
  });

  // A title is a file name, never a path: the dialog would otherwise open in a folder such as ".../Q1".
  it.each<[string, string]>([
    ['Q1/Q2 report', 'Q1-Q2 report.csv'],
    ['a\\b', 'a-b.csv'],
    ['Plan: "final" <v2>?*|', 'Plan- -final- -v2-.csv'],
    ['../../etc/passwd', '..-..-etc-passwd.csv'],
    ['line\nbreak\ttab', 'line-break-tab.csv'],
    ['  Zürich & Co · 2026 ', 'Zürich & Co · 2026.csv'],
    ['/', '-.csv'],
    ['   ', 'Untitled.csv'],
  ])('proposes the title %j as the one file name %j in the product folder', async (title, file) => {
    host.handlers.default_documents_dir = () => '/home/u/Documents/Pelmora Marlune';
    host.handlers['plugin:dialog|save'] = () => null;
    await native.pickSaveTarget(title, 'csv', 'CSV');
    expect(host.calls[1][1]).toMatchObject({ defaultPath: `/home/u/Documents/Pelmora Marlune/${file}` });
  });

  it('rejects when the dialog itself fails', async () => {
    host.handlers.default_documents_dir = () => '/d';
    host.handlers['plugin:dialog|save'] = () => {
      throw 'dialog failed';
    };
    await expect(native.pickSaveTarget('a', 'txt', 'Text')).rejects.toBe('dialog failed');
  });
});

describe('pickSuiteFile', () => {
  it.each<[unknown, string | null]>([
    ['/a.wydoc', '/a.wydoc'],
    [['/b.wypres'], '/b.wypres'],
    [['/c.wysheet', '/d.wynote'], '/c.wysheet'],
    [[], null],
    [null, null],
    [undefined, null],
  ])('dialog answer %j gives %j', async (answer, expected) => {
    host.handlers['plugin:dialog|open'] = () => answer;
    await expect(native.pickSuiteFile()).resolves.toBe(expected);
  });

  it('asks for one file of the four suite extensions, with no default path', async () => {
    host.handlers['plugin:dialog|open'] = () => null;
    await native.pickSuiteFile();
    expect(host.calls).toEqual([
      ['plugin:dialog|open', {
        multiple: false,
        directory: false,
        filters: [{ name: 'Marlune files', extensions: ['wydoc', 'wypres', 'wysheet', 'wynote'] }],
      }],
    ]);
  });
});
