#!/usr/bin/env bash
# Tallix in the real web engine: the formula engine side by side with HyperFormula on five
# sheets (results compared), and the grid opening a 5,000 x 10 sheet, an arrow key and a
# keystroke. Needs Xvfb, WebKitWebDriver and MiniBrowser.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
npx vite build --config bench/tallix/vite.config.ts
node bench/tallix/run.mjs
