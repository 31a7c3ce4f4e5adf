// A stand-in for the native host in unit tests: files in a map, the settings
// store as the host keeps it (values pass through JSON, as over the bridge).
type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeHost {
  files: Map<string, string>;
  settings: Map<string, string>;
  calls: Array<[string, Record<string, unknown>]>;
  handlers: Record<string, Handler>;
  invoke: (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;
  stored: (key: string) => unknown;
}

export function createFakeHost(): FakeHost {
  const files = new Map<string, string>();
  const settings = new Map<string, string>();
  const calls: Array<[string, Record<string, unknown>]> = [];
  const handlers: Record<string, Handler> = {
    read_text_file: ({ path }) => {
      const text = files.get(String(path));
      if (text === undefined) throw 'No such file or directory (os error 2)';
      return text;
    },
    write_text_file: ({ path, contents }) => {
      files.set(String(path), String(contents));
      return null;
    },
    'plugin:store|load': () => null,
    'plugin:store|get': ({ key }) => {
      const text = settings.get(String(key));
      return text === undefined ? { present: false, value: null } : { present: true, value: JSON.parse(text) };
    },
    'plugin:store|set': ({ key, value }) => {
      settings.set(String(key), JSON.stringify(value));
      return null;
    },
    'plugin:store|delete': ({ key }) => settings.delete(String(key)),
  };
  const host: FakeHost = {
    files,
    settings,
    calls,
    handlers,
    async invoke(cmd, args = {}) {
      calls.push([cmd, args]);
      await Promise.resolve();
      const handler = handlers[cmd];
      if (!handler) throw `Command ${cmd} not found`;
      return handler(args);
    },
    stored: (key) => {
      const text = settings.get(key);
      return text === undefined ? undefined : JSON.parse(text);
    },
  };
  return host;
}
