// Font size on the text-style span and line height on paragraphs and headings,
// plus the constant tables the formatting toolbar offers. Both attributes are
// part of the saved body, so their written form is a file format: alone on an
// element they are written without a blank ("font-size:18px"); merged with
// other declarations the editor core rewrites them as "name: value" joined by
// "; ".
import { Extension } from '@tiptap/core';
import type { Node as PMNode, NodeType } from '@tiptap/pm/model';
import '@tiptap/extension-text-style';
import { declaredStyle, safeCssValue } from './cssValues';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    fontSize: {
      setFontSize: (size: string) => ReturnType;
      unsetFontSize: () => ReturnType;
    };
    lineHeight: {
      setLineHeight: (value: string) => ReturnType;
    };
  }
}

export const fontSizes = ['12px', '14px', '16px', '18px', '20px', '24px', '28px', '32px', '40px'] as const;

export interface LineSpacing {
  label: string;
  value: string;
}

// The labels are what a user knows from other word processors; the values are
// what looks like that spacing in this page's type.
export const lineSpacings: readonly LineSpacing[] = [
  { label: 'Single', value: '1.3' },
  { label: '1.15', value: '1.45' },
  { label: '1.5', value: '1.7' },
  { label: 'Double', value: '2.1' },
];

export const highlightColours = ['#fff3b0', '#ffd6cc', '#d6f5dd', '#d6e9ff', '#efd6ff'] as const;

/** Where the toolbar's colour input starts: the light theme's ink. */
export const defaultTextColour = '#16161a';

export const FontSize = Extension.create({
  name: 'fontSize',

  addGlobalAttributes() {
    return [
      {
        types: ['textStyle'],
        attributes: {
          fontSize: {
            default: null,
            parseHTML: (element) => safeCssValue(declaredStyle(element, 'font-size')),
            renderHTML: (attributes) => {
              const size = safeCssValue(attributes.fontSize);
              return size ? { style: `font-size:${size}` } : {};
            },
          },
        },
      },
    ];
  },

  addCommands() {
    return {
      setFontSize:
        (size) =>
        ({ chain }) =>
          chain().setMark('textStyle', { fontSize: size }).run(),
      unsetFontSize:
        () =>
        ({ chain }) =>
          chain().setMark('textStyle', { fontSize: null }).removeEmptyTextStyle().run(),
    };
  },
});

const LINE_HEIGHT_TYPES = ['paragraph', 'heading'];

export const LineHeight = Extension.create({
  name: 'lineHeight',

  addGlobalAttributes() {
    return [
      {
        types: LINE_HEIGHT_TYPES,
        attributes: {
          lineHeight: {
            default: null,
            parseHTML: (element) => safeCssValue(declaredStyle(element, 'line-height')),
            renderHTML: (attributes) => {
              const value = safeCssValue(attributes.lineHeight);
              return value ? { style: `line-height:${value}` } : {};
            },
          },
        },
      },
    ];
  },

  addCommands() {
    return {
      setLineHeight:
        (value) =>
        ({ tr, state, dispatch }) => {
          const { from, to, empty, $from } = state.selection;
          const targets: { pos: number; node: PMNode }[] = [];
          for (const name of LINE_HEIGHT_TYPES) {
            const type: NodeType | undefined = state.schema.nodes[name];
            if (!type) continue;
            if (empty) {
              for (let depth = $from.depth; depth > 0; depth -= 1) {
                const node = $from.node(depth);
                if (node.type === type) {
                  targets.push({ pos: $from.before(depth), node });
                  break;
                }
              }
            } else {
              state.doc.nodesBetween(from, to, (node, pos) => {
                if (node.type === type) targets.push({ pos, node });
              });
            }
          }
          if (targets.length === 0) return false;
          if (dispatch) {
            for (const { pos, node } of targets) {
              tr.setNodeMarkup(pos, undefined, { ...node.attrs, lineHeight: value });
            }
          }
          return true;
        },
    };
  },
});
