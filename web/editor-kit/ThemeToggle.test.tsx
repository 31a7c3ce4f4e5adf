import { afterEach, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/react';
import { ThemeToggle } from './ThemeToggle';

afterEach(cleanup);

it.each([
  ['dark', 'light'],
  ['light', 'dark'],
  ['', 'dark'],
])('from the %j theme asks for %s', (theme, next) => {
  const onSetTheme = vi.fn();
  const view = render(<ThemeToggle theme={theme} onSetTheme={onSetTheme} />);
  expect(view.container.innerHTML).toBe('<button type="button" class="icon-btn" title="Toggle theme" aria-label="Toggle theme">◐</button>');
  fireEvent.click(view.getByRole('button', { name: 'Toggle theme' }));
  expect(onSetTheme.mock.calls).toEqual([[next]]);
});
