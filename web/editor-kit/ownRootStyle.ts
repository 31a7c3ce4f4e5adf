// The engine keeps each style it computes by the rules and declarations that made it,
// and gives it to the next element those same ones match. An editor root with no
// inline style matches what every editor root matches, so at each focus change it
// took a style computed for another element, one that differs from its own in what
// the engine keeps out of sight; the engine then restyled and laid out the whole
// document (seconds for each focus change in a long one). An inline style of its own,
// shared with no other element, keeps the root's styles its own. The declaration is
// the property's initial value: it shows nothing.
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';

export const OWN_ROOT_STYLE = 'scroll-margin-top: 0px';

export const OwnRootStyle = Extension.create({
  name: 'ownRootStyle',
  addProseMirrorPlugins() {
    return [new Plugin({ key: new PluginKey('ownRootStyle'), props: { attributes: { style: OWN_ROOT_STYLE } } })];
  },
});
