import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { ExportMenu } from './ExportMenu';

afterEach(cleanup);

describe('ExportMenu', () => {
  const setup = (label?: string) => {
    const order: string[] = [];
    const run = vi.fn(() => order.push(screen.queryByRole('menu') ? 'run while open' : 'run after close'));
    const view = render(<ExportMenu items={[{ label: 'Markdown (.md)', run }, { label: 'Plain text (.txt)', run: vi.fn() }]} label={label} />);
    return { ...view, run, order };
  };

  it('opens and closes from its button, labelled "Export ▾" unless told', () => {
    setup();
    fireEvent.click(screen.getByText('Export ▾'));
    expect(screen.getAllByRole('menuitem').map((b) => b.textContent)).toEqual(['Markdown (.md)', 'Plain text (.txt)']);
    fireEvent.click(screen.getByText('Export ▾'));
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('closes, then runs the item chosen', () => {
    const { run, order } = setup('Send to ▾');
    fireEvent.click(screen.getByText('Send to ▾'));
    fireEvent.click(screen.getByText('Markdown (.md)'));
    expect(run).toHaveBeenCalledTimes(1);
    expect(order).toEqual(['run after close']);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('closes without running anything when the mouse leaves it', () => {
    const { run, container } = setup();
    fireEvent.click(screen.getByText('Export ▾'));
    fireEvent.mouseLeave(container.querySelector('.ed-export')!);
    expect(screen.queryByRole('menu')).toBeNull();
    expect(run).not.toHaveBeenCalled();
  });
});
