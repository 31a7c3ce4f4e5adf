/**
 * What a window shows while its settings are read or a surface's code is on its
 * way. It matches the page's own boot markup, so the first frames run on from
 * "Loading Marlune…" without a blank frame in between.
 */
export function BootScreen() {
  return (
    <div className="boot-screen" role="status">
      <div className="boot-mark">P</div>
      <div className="boot-text">Loading Marlune…</div>
    </div>
  );
}

/** Inside a tab: the surface's code is still loading. */
export function SurfaceLoading() {
  return <div className="surface-loading" role="status" aria-label="Loading" />;
}
