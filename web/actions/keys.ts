// Key bindings of the window-wide actions. A binding is written once: the key
// handler matches presses against it and the menus print their accelerator
// text from it, so the two cannot disagree.

export interface KeyLike {
  key: string;
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

/** Ctrl (or Meta) with `key`, compared in lower case. */
export interface KeyBinding {
  readonly key: string;
  /** Whether Shift is held; 'either' when it does not matter. */
  readonly shift: boolean | 'either';
  /**
   * The focused editor or field answers the key itself (undo, redo): the
   * window's key handler leaves it alone and the binding is only shown.
   */
  readonly native?: true;
}

// WebKitGTK reports Shift+Tab (the X keysym ISO_Left_Tab) with the key
// "Unidentified"; only its physical code still says Tab.
function keyName(event: KeyLike): string {
  if (event.key === 'Unidentified' && event.code === 'Tab') return 'tab';
  return event.key.toLowerCase();
}

/** Whether a press is the binding; only presses with Ctrl or Meta are. */
export function matchesKey(binding: KeyBinding, event: KeyLike): boolean {
  if (!event.ctrlKey && !event.metaKey) return false;
  if (keyName(event) !== binding.key) return false;
  return binding.shift === 'either' || binding.shift === event.shiftKey;
}

/** The accelerator text a menu shows for the binding, such as "Ctrl+Shift+D". */
export function acceleratorText(binding: KeyBinding): string {
  const key = binding.key.length === 1 ? binding.key.toUpperCase() : binding.key[0].toUpperCase() + binding.key.slice(1);
  return `Ctrl+${binding.shift === true ? 'Shift+' : ''}${key}`;
}
