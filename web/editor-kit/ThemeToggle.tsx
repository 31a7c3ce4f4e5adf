// The button in the header of every app's home that flips the window between light and dark.

export interface ThemeToggleProps {
  theme: string;
  onSetTheme: (theme: 'light' | 'dark') => void;
}

export function ThemeToggle({ theme, onSetTheme }: ThemeToggleProps) {
  return (
    <button
      type="button"
      className="icon-btn"
      title="Toggle theme"
      aria-label="Toggle theme"
      onClick={() => onSetTheme(theme === 'dark' ? 'light' : 'dark')}
    >
      ◐
    </button>
  );
}
