import { useEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type MouseEvent } from 'react';
import { currentWindow } from '../host/window-api';
import { CloseIcon, MaximizeIcon, MinimizeIcon, RestoreIcon } from './icons';
import { actionAccelerator, actionById, actionLabel, runAction, type ActionContext, type ActionId } from '../actions/registry';
import type { AppSlug } from '../documents/apps';
import { runEditCommand } from '../actions/editCommands';
import { ABOUT_TEXT, titleBarMenus, type NewKind } from './menus';
import type { Theme } from './theme';

export interface TitleBarProps {
  theme: Theme;
  onNew: (kind: NewKind) => void;
  onOpen: () => void;
  onToggleTheme: () => void;
}

// Window calls fail outside the real host (and may fail in it); the window
// then simply does not change, so failures are dropped here on purpose.
const quietly = (call: () => Promise<unknown>) => {
  try {
    void call().catch(() => undefined);
  } catch {
    // A bridge that throws synchronously is treated the same way.
  }
};

function toggleFullscreen() {
  quietly(async () => {
    const full = await currentWindow.isFullscreen();
    await currentWindow.setFullscreen(!full);
  });
}

// A press on the bar or the filler themselves moves the window; a double press
// maximises. The move starts with the first pointer motion, not at the press:
// once the window manager holds a move grab, the second press of a double click
// never reaches the page (seen with GTK's move drag under X11).
function onDragPress(event: MouseEvent<HTMLElement>) {
  if (event.button !== 0 || event.target !== event.currentTarget) return;
  event.preventDefault();
  if (event.detail >= 2) {
    quietly(currentWindow.internalToggleMaximize);
    return;
  }
  // Listened for on the whole window: a quick move may leave the bar before
  // its first motion event.
  const stop = () => {
    window.removeEventListener('mousemove', onMove, true);
    window.removeEventListener('mouseup', stop, true);
  };
  const onMove = (move: globalThis.MouseEvent) => {
    stop();
    if ((move.buttons & 1) === 1) quietly(currentWindow.startDragging);
  };
  window.addEventListener('mousemove', onMove, true);
  window.addEventListener('mouseup', stop, true);
}

// The File menu's New items open an app's home through `onNew`, which names the notes app "note".
const NEW_KIND: Partial<Record<AppSlug, NewKind>> = { lettra: 'lettra', ravelle: 'ravelle', tallix: 'tallix', jotta: 'note' };

// Keeps the focus and selection where they are, so Edit commands act on them.
const keepFocus = (event: MouseEvent) => event.preventDefault();

// The items of the open menu, for moving through them with the arrow keys.
const itemsOf = (drop: Element | null) => [...(drop?.querySelectorAll<HTMLElement>('.tb-item') ?? [])];

export function TitleBar({ theme, onNew, onOpen, onToggleTheme }: TitleBarProps) {
  const [maximized, setMaximized] = useState(false);
  const [openMenu, setOpenMenu] = useState<string | null>(null);
  const barRef = useRef<HTMLDivElement>(null);
  // Opened from the keyboard: the menu's first item takes the focus once it shows.
  const focusFirstItem = useRef(false);
  // What had the focus before the bar: a command chosen from the keyboard acts there.
  const lastOutside = useRef<HTMLElement | null>(null);

  useEffect(() => {
    const onFocusIn = (event: FocusEvent) => {
      const target = event.target;
      if (target instanceof HTMLElement && !barRef.current?.contains(target)) lastOutside.current = target;
    };
    document.addEventListener('focusin', onFocusIn);
    return () => document.removeEventListener('focusin', onFocusIn);
  }, []);

  useEffect(() => {
    if (openMenu === null || !focusFirstItem.current) return;
    focusFirstItem.current = false;
    itemsOf(barRef.current?.querySelector('.tb-drop') ?? null)[0]?.focus();
  }, [openMenu]);

  const menuButton = (name: string) =>
    [...(barRef.current?.querySelectorAll<HTMLElement>('.tb-mbtn') ?? [])].find((b) => b.textContent === name);

  const openFromKeyboard = (name: string) => {
    focusFirstItem.current = true;
    setOpenMenu(name);
  };

  const closeToButton = (name: string) => {
    setOpenMenu(null);
    menuButton(name)?.focus();
  };

  const onButtonKey = (event: ReactKeyboardEvent, name: string) => {
    if (event.key === 'ArrowDown' || event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      openFromKeyboard(name);
    }
  };

  const onDropKey = (event: ReactKeyboardEvent<HTMLDivElement>, name: string) => {
    const items = itemsOf(event.currentTarget);
    const at = items.indexOf(document.activeElement as HTMLElement);
    const move = (index: number) => items[(index + items.length) % items.length]?.focus();
    const names = titleBarMenus.map((m) => m.name as string);
    const beside = (step: number) => names[(names.indexOf(name) + step + names.length) % names.length];
    switch (event.key) {
      case 'ArrowDown':
        move(at + 1);
        break;
      case 'ArrowUp':
        move(at < 0 ? -1 : at - 1);
        break;
      case 'Home':
        move(0);
        break;
      case 'End':
        move(-1);
        break;
      case 'ArrowRight':
        openFromKeyboard(beside(1));
        break;
      case 'ArrowLeft':
        openFromKeyboard(beside(-1));
        break;
      case 'Escape':
        closeToButton(name);
        break;
      case 'Tab':
        setOpenMenu(null);
        return;
      default:
        return;
    }
    event.preventDefault();
    event.stopPropagation();
  };

  const runItem = (id: ActionId) => {
    setOpenMenu(null);
    // Chosen from the keyboard, the focus is in the bar: give it back first.
    if (barRef.current?.contains(document.activeElement) && lastOutside.current?.isConnected) {
      lastOutside.current.focus({ preventScroll: true });
    }
    runAction(id, ctx);
  };

  useEffect(() => {
    let alive = true;
    const refresh = () =>
      quietly(async () => {
        const answer = await currentWindow.isMaximized();
        if (alive && typeof answer === 'boolean') setMaximized(answer);
      });
    refresh();
    // The page's resize follows the window's, so it stands for the window's resize event.
    window.addEventListener('resize', refresh);
    return () => {
      alive = false;
      window.removeEventListener('resize', refresh);
    };
  }, []);

  useEffect(() => {
    if (openMenu === null) return;
    const onPress = (event: globalThis.MouseEvent) => {
      if (!barRef.current?.contains(event.target as Node)) setOpenMenu(null);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpenMenu(null);
    };
    document.addEventListener('mousedown', onPress, true);
    window.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress, true);
      window.removeEventListener('keydown', onKey);
    };
  }, [openMenu]);

  const ctx: ActionContext = {
    theme,
    openApp: (app) => {
      const kind = NEW_KIND[app];
      if (kind) onNew(kind);
    },
    openFromDialog: onOpen,
    toggleTheme: onToggleTheme,
    closeWindow: () => quietly(currentWindow.close),
    toggleFullscreen,
    editCommand: (name) => runEditCommand(name),
    about: () => window.alert(ABOUT_TEXT),
  };

  return (
    <div className="titlebar" ref={barRef} onMouseDown={onDragPress}>
      <div className="tb-logo">
        <img src={theme === 'dark' ? 'logo-dark.png' : 'logo-light.png'} alt="Pelmora Marlune" draggable={false} />
      </div>
      <div className="tb-menu" role="menubar">
        {titleBarMenus.map((menu) => {
          const isOpen = openMenu === menu.name;
          return (
            <div className="tb-m" key={menu.name}>
              <button
                type="button"
                className={isOpen ? 'tb-mbtn is-open' : 'tb-mbtn'}
                aria-haspopup="menu"
                aria-expanded={isOpen}
                onMouseDown={keepFocus}
                onClick={() => setOpenMenu(isOpen ? null : menu.name)}
                onKeyDown={(event) => onButtonKey(event, menu.name)}
                onMouseEnter={() => {
                  if (openMenu !== null && !isOpen) setOpenMenu(menu.name);
                }}
              >
                {menu.name}
              </button>
              {isOpen && (
                <div className="tb-drop" role="menu" aria-label={menu.name} onKeyDown={(event) => onDropKey(event, menu.name)}>
                  {menu.items.map((item, i) => {
                    if (item === 'separator') return <div className="tb-sep2" role="separator" key={i} />;
                    const action = actionById(item);
                    const accel = actionAccelerator(action);
                    return (
                      <button
                        type="button"
                        className="tb-item"
                        role="menuitem"
                        key={i}
                        onMouseDown={keepFocus}
                        onClick={() => runItem(item)}
                      >
                        <span>{actionLabel(action, ctx)}</span>
                        {accel && <span className="tb-accel">{accel}</span>}
                      </button>
                    );
                  })}
                </div>
              )}
            </div>
          );
        })}
      </div>
      <div className="tb-fill" onMouseDown={onDragPress} />
      <div className="tb-win">
        <button type="button" className="tb-wbtn" title="Minimize" aria-label="Minimize" onMouseDown={keepFocus} onClick={() => quietly(currentWindow.minimize)}>
          <MinimizeIcon />
        </button>
        <button
          type="button"
          className="tb-wbtn"
          title={maximized ? 'Restore' : 'Maximize'}
          aria-label={maximized ? 'Restore' : 'Maximize'}
          onMouseDown={keepFocus}
          onClick={() => quietly(currentWindow.toggleMaximize)}
        >
          {maximized ? <RestoreIcon /> : <MaximizeIcon />}
        </button>
        <button type="button" className="tb-wbtn tb-close" title="Close" aria-label="Close" onMouseDown={keepFocus} onClick={() => quietly(currentWindow.close)}>
          <CloseIcon />
        </button>
      </div>
    </div>
  );
}
