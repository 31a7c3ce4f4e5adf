// The documents subsystem as the rest of the front end sees it.
export * from '../host/native';
export * from './settings';
export * from './model';
export * from './presets';
export * from './exports';
export * from './deployment';
export * from './openLimits';
