import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import deployment from '../../config/deployment.json';
import { LinkDialog } from './LinkDialog';
import { THIS_RUN_ONLY } from './linkPhases';

const host = vi.hoisted(() => ({
  port: 41234,
  ports: [] as number[],
  startFails: false,
  opened: [] as string[],
  check: vi.fn(async (jwt: string): Promise<unknown> => ({ email: 'ada@example.com', id: 'u-1', name: `Ada ${jwt}` })),
  place: 'keyring' as 'keyring' | 'memory',
  values: new Map<string, unknown>(),
}));
vi.mock('../host/native', async (importOriginal) => {
  const real = await importOriginal<typeof import('../host/native')>();
  return {
    ...real,
    startLinkCallback: async () => {
      if (host.startFails) throw 'Address already in use';
      host.ports.push(host.port);
      return host.port++;
    },
    openExternal: async (target: string) => void host.opened.push(target),
    validateJwt: (jwt: string) => host.check(jwt),
    storeAccountToken: async () => host.place,
  };
});
vi.mock('../documents/settings', async (importOriginal) => {
  const real = await importOriginal<typeof import('../documents/settings')>();
  return {
    ...real,
    getSettingsStore: async () => ({
      get: async (k: string) => host.values.get(k),
      set: async (k: string, v: unknown) => void host.values.set(k, v),
      delete: async (k: string) => host.values.delete(k),
    }),
  };
});

const emit = (payload: unknown) => act(async () => window.__MARLUNE__!.emit!('wyr://link-received', payload));
const steps = () => [...document.querySelectorAll('.la-step')].map((s) => s.className.replace('la-step la-step-', ''));

function open() {
  const onLinked = vi.fn();
  const onCancel = vi.fn();
  render(<LinkDialog onLinked={onLinked} onCancel={onCancel} />);
  return { onLinked, onCancel };
}

beforeEach(() => {
  host.port = 41234;
  host.ports = [];
  host.startFails = false;
  host.opened = [];
  host.place = 'keyring';
  host.values = new Map();
  host.check.mockClear();
});
afterEach(cleanup);

describe('LinkDialog', () => {
  it('opens the browser once at the link page with the listener’s address, then waits', async () => {
    open();
    await screen.findByText(/Waiting for the browser/);
    expect(host.opened).toEqual([`${deployment.webOfficeUrl}/desktop-link?callback=http%3A%2F%2F127.0.0.1%3A41234`]);
    expect(steps()).toEqual(['done', 'active', 'pending', 'pending']);
    fireEvent.click(screen.getByRole('button', { name: 'open the page' }));
    expect(host.opened[1]).toBe(`${deployment.webOfficeUrl}/desktop-link`);
  });

  it('words both views exactly as written, apostrophes and quotes included', async () => {
    open();
    await screen.findByText(/Waiting for the browser/);
    const text = (css: string) => [...document.querySelectorAll(css)].map((e) => e.textContent);
    expect(text('h3')).toEqual(['Sign in to Marlune']);
    expect(text('.s')).toEqual([
      'We’ll open your browser, you sign in once, and we’ll do the rest. Nothing is “signed in” until Hollinet confirms it’s really you.',
    ]);
    expect(text('.la-step')).toEqual(['✓Browser opens to Marlune', '2Sign in (or you’re already signed in)', '3We verify the connection', '4You’re signed in']);
    expect(text('.la-hint')).toEqual(['Waiting for the browser… If nothing happened, open the page or paste the code manually.']);
    fireEvent.click(screen.getByRole('button', { name: 'paste the code manually' }));
    expect(text('.s')).toEqual([
      'If the auto sign-in didn’t work (some networks block local callbacks), paste the connection code from the web page below.',
    ]);
    expect(text('.la-label')).toEqual(['Connection code']);
    expect(text('.modal-actions button')).toEqual(['Try auto again', 'Verify & sign in']);
  });

  it('checks a token from the browser and links 500 ms after all steps are done', async () => {
    const { onLinked } = open();
    await screen.findByText(/Waiting for the browser/);
    await emit('');
    expect(host.check).not.toHaveBeenCalled();
    expect(steps()).toEqual(['done', 'active', 'pending', 'pending']);
    await emit('tok');
    await waitFor(() => expect(steps()).toEqual(['done', 'done', 'done', 'done']));
    expect(onLinked).not.toHaveBeenCalled();
    await waitFor(() => expect(onLinked).toHaveBeenCalledTimes(1));
    expect(onLinked.mock.calls[0][0]).toMatchObject({ id: 'u-1', jwt: 'tok', name: 'Ada tok' });
  });

  it('"Try again" twice after refusals leaves one listener: one token, one check, one link', async () => {
    const { onLinked } = open();
    for (let round = 1; round <= 2; round++) {
      await screen.findByText(/Waiting for the browser/);
      host.check.mockRejectedValueOnce('401 — Invalid token');
      await emit(`bad-${round}`);
      await screen.findByText("Couldn't verify the connection.");
      fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    }
    await screen.findByText(/Waiting for the browser/);
    expect(host.opened).toHaveLength(3);
    expect(screen.queryByText("Couldn't verify the connection.")).toBeNull();
    host.check.mockClear();
    await emit('good');
    await waitFor(() => expect(onLinked).toHaveBeenCalledTimes(1));
    expect(host.check).toHaveBeenCalledTimes(1);
  });

  it('a start that fails offers Try again, the code, and Cancel', async () => {
    host.startFails = true;
    open();
    await screen.findByText("Couldn't start the sign-in flow.");
    expect(steps()).toEqual(['done', 'done', 'pending', 'pending']);
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Cancel', 'Paste code instead', 'Try again']);
    fireEvent.click(screen.getByRole('button', { name: 'Paste code instead' }));
    expect(screen.getByText("Couldn't start the sign-in flow.")).toBeTruthy();
  });

  it('a pasted code is checked trimmed; a refusal shows the backend’s own text', async () => {
    const { onLinked } = open();
    fireEvent.click(await screen.findByRole('button', { name: 'paste the code manually' }));
    const field = screen.getByPlaceholderText('Paste your code here');
    expect(document.activeElement).toBe(field);
    const verify = screen.getByRole('button', { name: 'Verify & sign in' }) as HTMLButtonElement;
    fireEvent.change(field, { target: { value: '   ' } });
    expect(verify.disabled).toBe(true);
    host.check.mockRejectedValueOnce('401 — Invalid token');
    fireEvent.change(field, { target: { value: '  code-1 \n' } });
    await act(async () => fireEvent.click(verify));
    expect(await screen.findByText('401 — Invalid token')).toBeTruthy();
    expect((field as HTMLTextAreaElement).value).toBe('  code-1 \n');
    await act(async () => fireEvent.click(verify));
    expect(host.check).toHaveBeenLastCalledWith('code-1');
    expect(onLinked).toHaveBeenCalledTimes(1);
    expect(onLinked.mock.calls[0][0].jwt).toBe('code-1');
  });

  it('a token while the code view shows goes back to the steps and links', async () => {
    const { onLinked } = open();
    fireEvent.click(await screen.findByRole('button', { name: 'paste the code manually' }));
    await emit('tok');
    await waitFor(() => expect(steps()).toEqual(['done', 'done', 'done', 'done']));
    await waitFor(() => expect(onLinked).toHaveBeenCalledTimes(1));
  });

  it('says in one line when no secret store kept the token, and links on OK', async () => {
    host.place = 'memory';
    const { onLinked } = open();
    await screen.findByText(/Waiting for the browser/);
    await emit('tok');
    expect(await screen.findByText(THIS_RUN_ONLY)).toBeTruthy();
    expect(onLinked).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    expect(onLinked).toHaveBeenCalledTimes(1);
  });

  it('only a click on the backdrop itself cancels', async () => {
    const { onCancel } = open();
    fireEvent.click(await screen.findByRole('dialog'));
    fireEvent.click(screen.getByText('Sign in to Marlune'));
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.click(document.querySelector('.modal-bg')!);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });
});
