import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RecentEntry } from '../documents/types';
import { CommandPalette } from './CommandPalette';

const docs = vi.hoisted(() => ({ loadRecents: vi.fn() }));
vi.mock('../documents/model', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/model')>()),
  loadRecents: docs.loadRecents,
}));

const recent = (id: string, title: string): RecentEntry => ({
  id,
  kind: 'lettra',
  title,
  updated: Date.now(),
  path: `/d/${id}.wydoc`,
  cloud: false,
});

function setup() {
  const props = {
    onOpenApp: vi.fn(),
    onOpenPath: vi.fn(),
    onToggleTheme: vi.fn(),
    onPickOpen: vi.fn(),
  };
  render(<CommandPalette {...props} />);
  return props;
}

const press = (key: string, init: KeyboardEventInit = {}) =>
  act(async () => {
    fireEvent.keyDown(window, { key, ...init });
  });
const input = () => screen.getByLabelText('Search files or commands');
const labels = () => screen.queryAllByRole('option').map((r) => r.querySelector('.cp-label')!.textContent);
const selected = () => document.querySelector('.cp-row.is-sel .cp-label')?.textContent;

beforeEach(() => {
  docs.loadRecents.mockResolvedValue([recent('a', 'Open letter'), recent('b', 'Budget')]);
});
afterEach(cleanup);

describe('CommandPalette', () => {
  it('Ctrl+K opens and closes; Ctrl+Shift+K and Cmd+K act the same; Escape closes', async () => {
    setup();
    expect(screen.queryByRole('dialog')).toBeNull();
    await press('k', { ctrlKey: true });
    expect(screen.getByRole('dialog', { name: 'Command palette' })).toBeTruthy();
    await press('k', { ctrlKey: true });
    expect(screen.queryByRole('dialog')).toBeNull();
    await press('K', { ctrlKey: true, shiftKey: true });
    expect(screen.getByRole('dialog')).toBeTruthy();
    await press('Escape');
    expect(screen.queryByRole('dialog')).toBeNull();
    await press('k', { metaKey: true });
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it.each([
    ['Escape', () => press('Escape')],
    ['Ctrl+K', () => press('k', { ctrlKey: true })],
    ['the backdrop', () => act(async () => void fireEvent.click(document.querySelector('.cp-backdrop')!))],
  ])('closed by %s, it gives the focus back to where it was', async (_by, close) => {
    setup();
    const field = document.body.appendChild(document.createElement('textarea'));
    field.focus();
    await press('k', { ctrlKey: true });
    await act(() => new Promise((r) => requestAnimationFrame(r)));
    expect(document.activeElement).toBe(input());
    await close();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(field);
    field.remove();
  });

  it('keeps the focus while open: a field that takes it meanwhile gives it back, Escape still closes', async () => {
    setup();
    const late = document.body.appendChild(document.createElement('input'));
    await press('k', { ctrlKey: true });
    await act(() => new Promise((r) => requestAnimationFrame(r)));
    act(() => late.focus());
    expect(document.activeElement).toBe(input());
    await press('Escape');
    expect(screen.queryByRole('dialog')).toBeNull();
    late.remove();
  });

  it('lists the commands first, then the recents read at opening', async () => {
    setup();
    await press('k', { ctrlKey: true });
    expect(labels()).toEqual([
      'Open Lettra', 'Open Ravelle', 'Open Tallix', 'Open Jotta', 'Open Hollin',
      'Open file…', 'Toggle dark mode', 'Open letter', 'Budget',
    ]);
    expect(selected()).toBe('Open Lettra');
  });

  it('arrows move the selection and stop at both ends; Enter closes, then runs the row', async () => {
    const props = setup();
    await press('k', { ctrlKey: true });
    fireEvent.change(input(), { target: { value: 'open' } });
    expect(selected()).toBe('Open letter');
    fireEvent.keyDown(input(), { key: 'ArrowUp' });
    expect(selected()).toBe('Open letter');
    for (let i = 0; i < 20; i++) fireEvent.keyDown(input(), { key: 'ArrowDown' });
    expect(selected()).toBe('Open file…');
    props.onPickOpen.mockImplementation(() => {
      expect(screen.queryByRole('dialog')).toBeNull();
    });
    fireEvent.keyDown(input(), { key: 'Enter' });
    expect(props.onPickOpen).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('a recent row opens its path; reopening starts with an empty query', async () => {
    const props = setup();
    await press('k', { ctrlKey: true });
    fireEvent.change(input(), { target: { value: 'budget' } });
    fireEvent.keyDown(input(), { key: 'Enter' });
    expect(props.onOpenPath).toHaveBeenCalledWith('/d/b.wydoc');
    await press('k', { ctrlKey: true });
    expect((input() as HTMLInputElement).value).toBe('');
    expect(selected()).toBe('Open Lettra');
  });

  it('a query matching nothing says so as typed, and Enter does nothing', async () => {
    const props = setup();
    await press('k', { ctrlKey: true });
    fireEvent.change(input(), { target: { value: ' zz ' } });
    expect(document.querySelector('.cp-empty')!.textContent).toBe('Nothing matches \u201c zz \u201d.');
    fireEvent.keyDown(input(), { key: 'ArrowDown' });
    fireEvent.keyDown(input(), { key: 'Enter' });
    expect(Object.values(props).every((fn) => fn.mock.calls.length === 0)).toBe(true);
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it('a failed recents read keeps the recents held from before', async () => {
    setup();
    await press('k', { ctrlKey: true });
    await press('Escape');
    docs.loadRecents.mockRejectedValue('store unavailable');
    await press('k', { ctrlKey: true });
    expect(labels()).toContain('Budget');
  });

  it('the pointer selects a row and a click runs it; the backdrop closes', async () => {
    const props = setup();
    await press('k', { ctrlKey: true });
    const tallix = screen.getAllByRole('option')[2];
    fireEvent.mouseMove(tallix);
    expect(selected()).toBe('Open Tallix');
    fireEvent.click(tallix);
    expect(props.onOpenApp).toHaveBeenCalledWith('tallix');
    await press('k', { ctrlKey: true });
    fireEvent.click(screen.getByLabelText('Close'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
