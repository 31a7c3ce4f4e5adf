import { Component, type ErrorInfo, type ReactNode } from 'react';

// A render failure anywhere below the App root replaces the whole page with a
// plain report in fixed colours, so it stays readable whatever the theme or
// stylesheet did. It is the page's only diagnostic besides its console line.

export const RENDER_ERROR_LINE = '[Marlune] Render error:';

/**
 * Options for the UI root: the boundary writes its own console line, so the
 * runtime's default report of caught errors would make it two.
 */
export const rootOptions = {
  onCaughtError: () => undefined,
};

/** The label the host gave this window, "?" when it is missing or unreadable. */
export function reportedLabel(): string {
  try {
    const fromHost = window.__MARLUNE__?.label;
    if (typeof fromHost === 'string' && fromHost !== '') return fromHost;
    const fromAddress = new URLSearchParams(window.location.search).get('label');
    return fromAddress ? fromAddress : '?';
  } catch {
    return '?';
  }
}

function reportedHash(): string {
  try {
    return window.location.hash || '(none)';
  } catch {
    return '(none)';
  }
}

function asText(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

/** The message and stack shown for a thrown value of any type. */
export function describeThrown(value: unknown): { message: string; stack: string } {
  let message = '';
  let stack = '';
  try {
    if (value !== null && typeof value === 'object') {
      const { message: m, stack: s } = value as { message?: unknown; stack?: unknown };
      if (typeof m === 'string') message = m;
      if (typeof s === 'string') stack = s;
    }
  } catch {
    // A getter that throws leaves the fallbacks below.
  }
  return { message: message !== '' ? message : asText(value), stack };
}

const sans = "-apple-system, 'Segoe UI', sans-serif";

export function ErrorReport({ error }: { error: unknown }) {
  const { message, stack } = describeThrown(error);
  return (
    <div
      role="alert"
      style={{
        height: '100vh',
        overflow: 'auto',
        boxSizing: 'border-box',
        padding: 28,
        fontFamily: "ui-monospace, 'SF Mono', monospace",
        color: '#16161a',
        background: '#fff',
      }}
    >
      <h1 style={{ fontFamily: sans, fontSize: 20, color: '#ff3217', margin: '0 0 8px' }}>Marlune hit a render error</h1>
      <p style={{ fontFamily: sans, color: '#6a6a73', marginTop: 0 }}>
        Window: <code>{reportedLabel()}</code> · hash: <code>{reportedHash()}</code>
      </p>
      <pre style={{ whiteSpace: 'pre-wrap', wordBreak: 'break-word', fontSize: 12, lineHeight: 1.5, marginTop: 16 }}>
        <b>{message}</b>
        {'\n\n'}
        {stack}
      </pre>
    </div>
  );
}

interface BoundaryState {
  caught: boolean;
  error: unknown;
}

export class RenderErrorBoundary extends Component<{ children?: ReactNode }, BoundaryState> {
  state: BoundaryState = { caught: false, error: undefined };

  // A flag beside the value: a component may throw undefined or null.
  static getDerivedStateFromError(error: unknown): BoundaryState {
    return { caught: true, error };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(RENDER_ERROR_LINE, error, info.componentStack ?? '');
  }

  render(): ReactNode {
    return this.state.caught ? <ErrorReport error={this.state.error} /> : this.props.children;
  }
}
