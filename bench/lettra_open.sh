#!/usr/bin/env bash
# Lettra in the real web engine: opening a 2 MB body against a bare editor, and
# one keystroke in a 12,000-word document. Needs Xvfb, WebKitWebDriver and MiniBrowser.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
npx vite build --config bench/lettra/vite.config.ts
node bench/lettra/run.mjs
