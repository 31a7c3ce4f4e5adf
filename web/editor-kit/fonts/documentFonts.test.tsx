import { cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { richTextExtensions, type RichTextOptions } from '../richText';
import { useRichTextEditor } from '../useRichTextEditor';

const loader = vi.hoisted(() => ({ load: vi.fn() }));
vi.mock('./webFonts', async (importOriginal) => ({ ...(await importOriginal<typeof import('./webFonts')>()), loadWebFont: loader.load }));

// Great Vibes twice, in a paragraph and a heading; a family list as a paste leaves it; none of them a start-up family but Lora.
const BODY =
  '<p><span style="font-family: &quot;Great Vibes&quot;">a</span> <span style="font-family: Tangerine">b</span></p>' +
  '<h2><span style="font-family: &quot;Great Vibes&quot;">c</span></h2>' +
  '<p><span style="font-family: Georgia, serif">pasted</span> <span style="font-family: Lora; font-size:18px">d</span></p>';

function Surface({ options }: { options: RichTextOptions }) {
  const { hostRef } = useRichTextEditor({ extensions: () => richTextExtensions(options), content: BODY, onChange: () => {}, autofocus: false });
  return <div ref={hostRef} />;
}

beforeEach(() => loader.load.mockClear());
afterEach(cleanup);

describe('fonts of an opened document', () => {
  it.each<[string, RichTextOptions]>([
    ['the document editor', { placeholder: '', images: true, tables: true, taskLists: true }],
    ['the note editor', { placeholder: '', images: false, tables: false, taskLists: false }],
  ])('%s asks the loader for each family its document names, once each, as it opens', (_name, options) => {
    render(<Surface options={options} />);
    expect(loader.load.mock.calls).toEqual([['Great Vibes'], ['Tangerine'], ['Lora']]);
  });
});
