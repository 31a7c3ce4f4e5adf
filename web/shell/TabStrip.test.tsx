import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { TabStrip, type TabEntry } from './TabStrip';

const tabs: TabEntry[] = [
  { id: 'h', title: 'Home', app: 'home' },
  { id: 'n', title: 'Groceries', app: 'jotta' },
  { id: 'e', title: '', app: 'lettra' },
];

function mount(activeId = 'h') {
  const handlers = { onSelect: vi.fn(), onClose: vi.fn(), onNew: vi.fn() };
  render(<TabStrip tabs={tabs} activeId={activeId} {...handlers} />);
  return handlers;
}

afterEach(cleanup);

describe('TabStrip', () => {
  it('draws one tab per entry with its icon, title and selection', () => {
    mount('n');
    const items = screen.getAllByRole('tab');
    expect(items.map((t) => t.getAttribute('aria-selected'))).toEqual(['false', 'true', 'false']);
    expect(items.map((t) => t.querySelector('.tab-title')!.textContent)).toEqual(['Home', 'Groceries', 'Untitled']);
    expect(items[1].querySelector('.tab-ico svg')!.getAttribute('aria-label')).toBe('Jotta');
    expect(items[0].querySelector('.tab-ico svg path')!.getAttribute('d')).toBe('M3 11.5 12 4l9 7.5M5 10v9h14v-9');
    expect(document.querySelectorAll('.tab-underline')).toHaveLength(1);
  });

  it.each([['h', 'var(--brand)'], ['n', 'rgb(210, 161, 6)'], ['e', 'rgb(255, 50, 23)']])('underlines active %s in %s', (id, colour) => {
    mount(id);
    expect(document.querySelector<HTMLElement>('.tab.is-active .tab-underline')!.style.background).toBe(colour);
  });

  it('selects on click, Enter and space', () => {
    const h = mount();
    const [, notes, doc] = screen.getAllByRole('tab');
    fireEvent.click(notes);
    fireEvent.keyDown(doc, { key: 'Enter' });
    fireEvent.keyDown(doc, { key: ' ' });
    expect(h.onSelect.mock.calls).toEqual([['n'], ['e'], ['e']]);
  });

  it('a middle click closes without selecting', () => {
    const h = mount();
    const notes = screen.getAllByRole('tab')[1];
    const event = new MouseEvent('auxclick', { bubbles: true, cancelable: true, button: 1 });
    fireEvent(notes, event);
    expect(h.onClose).toHaveBeenCalledWith('n');
    expect(h.onSelect).not.toHaveBeenCalled();
    expect(event.defaultPrevented).toBe(true);
  });

  it('the close button closes its tab only, without selecting it', () => {
    const h = mount();
    fireEvent.click(screen.getByLabelText('Close Groceries'));
    expect(h.onClose.mock.calls).toEqual([['n']]);
    expect(h.onSelect).not.toHaveBeenCalled();
  });

  it('the new-tab button asks for Home', () => {
    const h = mount();
    const button = screen.getByLabelText('New tab');
    expect(button.getAttribute('title')).toBe('New tab (Ctrl T)');
    fireEvent.click(button);
    expect(h.onNew).toHaveBeenCalledTimes(1);
  });
});
