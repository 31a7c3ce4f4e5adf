import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { RENDER_ERROR_LINE, RenderErrorBoundary, describeThrown, rootOptions } from './ErrorBoundary';

function Thrower({ value }: { value: unknown }): never {
  throw value;
}

function mount(value: unknown) {
  return render(
    <RenderErrorBoundary>
      <div>
        <Thrower value={value} />
      </div>
    </RenderErrorBoundary>,
    rootOptions,
  );
}

describe('RenderErrorBoundary', () => {
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    window.history.replaceState(null, '', '/');
    delete window.__MARLUNE__?.label;
  });

  it('draws its child unchanged without an error', () => {
    render(<RenderErrorBoundary><p>fine</p></RenderErrorBoundary>, rootOptions);
    expect(screen.getByText('fine')).toBeTruthy();
  });

  it('writes exactly one console line per render error', () => {
    const spy = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const error = new Error('grid exploded');
    mount(error);
    expect(spy).toHaveBeenCalledTimes(1);
    const [line, value, stack] = spy.mock.calls[0];
    expect(line).toBe(RENDER_ERROR_LINE);
    expect(value).toBe(error);
    expect(String(stack)).toContain('Thrower');
  });

  it('reports the window label, fragment, message and stack', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    window.__MARLUNE__ = { ...window.__MARLUNE__, label: 'wyr-tallix' };
    window.history.replaceState(null, '', '/index.html#lettra');
    const error = new Error('grid exploded');
    mount(error);
    const report = screen.getByRole('alert');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Marlune hit a render error');
    expect(report.querySelector('p')!.textContent).toBe('Window: wyr-tallix · hash: #lettra');
    const pre = report.querySelector('pre')!;
    expect(pre.querySelector('b')!.textContent).toBe('grid exploded');
    expect(pre.textContent).toBe(`grid exploded\n\n${error.stack}`);
  });

  it('shows "(none)" without a fragment and the label from the address', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    window.history.replaceState(null, '', '/index.html?label=main');
    mount(new Error('x'));
    expect(screen.getByRole('alert').querySelector('p')!.textContent).toBe('Window: main · hash: (none)');
  });

  it('shows "?" when the window has no label', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    mount(new Error('x'));
    expect(screen.getByRole('alert').querySelector('p code')!.textContent).toBe('?');
  });
});

describe('describeThrown', () => {
  const empty = new Error('');
  it.each<[string, unknown, string, string]>([
    ['a plain text', 'bad cell', 'bad cell', ''],
    ['an error with an empty message', empty, 'Error', empty.stack ?? ''],
    ['undefined', undefined, 'undefined', ''],
    ['null', null, 'null', ''],
    ['an object without a message', { code: 3 }, '[object Object]', ''],
    ['an object without a prototype', Object.create(null), '[object Object]', ''],
  ])('%s', (_name, value, message, stack) => {
    expect(describeThrown(value)).toEqual({ message, stack });
  });
});
