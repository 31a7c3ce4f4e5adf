export * from './catalogue';
export { loadStartupFonts, loadWebFont } from './webFonts';
export { FontPicker, type FontPickerProps } from './FontPicker';
