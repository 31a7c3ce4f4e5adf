export * from './icons';
export { ToolbarButton, ToolbarSeparator, type ToolbarButtonProps } from './ToolbarButton';
export { InsertMenu } from './InsertMenu';
export * from './insertActions';
