import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost, type FakeHost } from '../testing/fake-host';

const bridge = vi.hoisted(() => ({ host: null as FakeHost | null }));
vi.mock('../host/bridge', () => ({ invoke: (cmd: string, args?: Record<string, unknown>) => bridge.host!.invoke(cmd, args) }));

import { exportToFile } from './exports';

describe('exportToFile', () => {
  let host: FakeHost;
  let answer: unknown;
  beforeEach(() => {
    host = bridge.host = createFakeHost();
    host.handlers.default_documents_dir = () => '/home/u/Pelmora Marlune';
    host.handlers['plugin:dialog|save'] = () => answer;
  });

  it('writes the text where the dialog says and resolves true', async () => {
    answer = '/home/u/out/Plan.md';
    await expect(exportToFile('Plan', 'md', 'Markdown', '# Plan\n')).resolves.toBe(true);
    expect(host.files.get('/home/u/out/Plan.md')).toBe('# Plan\n');
    expect(host.calls.find(([cmd]) => cmd === 'plugin:dialog|save')![1]).toEqual({
      defaultPath: '/home/u/Pelmora Marlune/Plan.md',
      filters: [{ name: 'Markdown', extensions: ['md'] }],
    });
  });

  it('a cancelled dialog writes nothing and resolves false', async () => {
    answer = null;
    await expect(exportToFile('Plan', 'txt', 'Text', 'x')).resolves.toBe(false);
    expect(host.files.size).toBe(0);
    expect(host.calls.map(([cmd]) => cmd)).not.toContain('write_text_file');
  });

  it.each([
    ['the write', 'write_text_file', 'Permission denied (os error 13)'],
    ['the dialog', 'plugin:dialog|save', 'dialog failed'],
  ])('rejects with the text when %s fails', async (_name, cmd, text) => {
    answer = '/home/u/ro/Plan.txt';
    host.handlers[cmd] = () => {
      throw text;
    };
    await expect(exportToFile('Plan', 'txt', 'Text', 'x')).rejects.toBe(text);
  });
});
