// Runs before every test file.
import { configure } from '@testing-library/react';

// waitFor and findBy* wait for a state; their bound only catches a state that never
// comes. Testing Library's default of one second is overrun on a loaded machine.
configure({ asyncUtilTimeout: 60_000 });

// jsdom lays nothing out and its ranges have no rectangles; the editor measures one when
// it scrolls the selection into view (a click in the outline does).
if (typeof Range !== 'undefined' && !Range.prototype.getClientRects) {
  const none = () => ({ length: 0, item: () => null, [Symbol.iterator]: [][Symbol.iterator] }) as unknown as DOMRectList;
  Range.prototype.getClientRects = none;
  Range.prototype.getBoundingClientRect = () => new DOMRect(0, 0, 0, 0);
}
