// The page's side of the command bridge. The host installs
// window.__MARLUNE__.invoke before any page script runs
// (src/context/page_api_scripts.cpp), and invoke() goes through it:
// - A call is window.webkit.messageHandlers.marlune.postMessage({key, body})
//   with a reply: `body` is the JSON {cmd, args}, `key` the bridge key that
//   only our top frames hold. A body over 2^20 UTF-16 units goes as numbered
//   parts, one message after another.
// - The reply is the envelope {ok, value} or {ok: false, error}. An answer of
//   1 MiB or more comes back as "answer:<n>" instead and is fetched once, by a
//   POST to "/.ipc" with the header `Marlune-Answer: <n>`.
// - A page without the handler posts the whole request to the scheme's
//   "/.ipc" (with the key in `Marlune-Bridge-Key`) and gets the same envelope.
// The promise resolves with the value or rejects with the plain error text (a
// string, never an Error object). Without the host's invoke (unit tests), the
// binding posts to "/.ipc" itself, without a key, which the host refuses.

type Listener = (payload: unknown) => void;

interface HostGlobals {
  label?: string;
  emit?: (event: string, payload: unknown) => void;
  /** Set by the editors: writes every waiting save now; the host awaits it before a page goes. */
  flushSaves?: () => Promise<void>;
  // Installed by the host before the page's scripts; the transport described above.
  invoke?: (cmd: string, args: Record<string, unknown>) => Promise<unknown>;
  /** The same, with the request's JSON text given as pieces to be sent one after another. */
  invokeText?: (pieces: readonly string[]) => Promise<unknown>;
  /** A test build's host may point deployment settings at loopback stand-ins. */
  deployment?: Record<string, unknown>;
}

declare global {
  interface Window {
    __MARLUNE__?: HostGlobals;
  }
}

const listeners = new Map<string, Set<Listener>>();

function host(): HostGlobals {
  if (!window.__MARLUNE__) window.__MARLUNE__ = {};
  return window.__MARLUNE__;
}

// The host delivers events by calling window.__MARLUNE__.emit(name, payload)
// in every page; they reach the listeners of that moment and are not buffered.
host().emit = (event, payload) => {
  const set = listeners.get(event);
  if (!set) return;
  for (const listener of [...set]) {
    try {
      listener(payload);
    } catch (err) {
      console.error(err);
    }
  }
};

/**
 * The label of the window this page runs in, e.g. "main" or "wyr-tallix". Throws
 * when neither the host nor the page address tells it: guessing "main" would let
 * a stray page act as the launcher and call `ready`.
 */
export function windowLabel(): string {
  const label = host().label ?? new URLSearchParams(window.location.search).get('label');
  if (typeof label !== 'string' || label === '') throw new Error('the window label is not available');
  return label;
}

export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const hostInvoke = host().invoke;
  if (hostInvoke) return (await hostInvoke(cmd, args)) as T;
  return postRequest<T>(JSON.stringify({ cmd, args }));
}

/**
 * invoke() with the request's JSON text {"cmd": …, "args": …} made by the caller,
 * as pieces that the host sends one after another without joining them: a large
 * request whose pieces are kept from call to call is not escaped again each time.
 */
export async function invokeText<T = unknown>(pieces: readonly string[]): Promise<T> {
  const hostInvokeText = host().invokeText;
  if (hostInvokeText) return (await hostInvokeText(pieces)) as T;
  return postRequest<T>(pieces.join(''));
}

async function postRequest<T>(body: string): Promise<T> {
  let response: Response;
  try {
    response = await fetch(new URL('/.ipc', window.location.href), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body,
    });
  } catch (err) {
    throw String(err);
  }
  const envelope = (await response.json()) as { ok: boolean; value?: T; error?: unknown };
  if (envelope.ok) return envelope.value as T;
  throw typeof envelope.error === 'string' ? envelope.error : JSON.stringify(envelope.error);
}

/** Listens for a host event; resolves to the function that stops listening. */
export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void> {
  let set = listeners.get(event);
  if (!set) listeners.set(event, (set = new Set()));
  const listener = handler as Listener;
  set.add(listener);
  await invoke('plugin:event|listen', { event }).catch(() => undefined);
  return () => {
    set.delete(listener);
    if (set.size === 0) {
      listeners.delete(event);
      void invoke('plugin:event|unlisten', { event }).catch(() => undefined);
    }
  };
}
