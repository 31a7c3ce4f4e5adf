#!/usr/bin/env bash
# Tallix's grid at the sizes users reach, in WebKitGTK: a 2,000-column sheet opened and edited
# beside a 10-column sheet of as many cells, and scrolling through 100,000 and 1,000,000 rows
# beside a least windowed grid of the same cells in the same page. Needs Xvfb, WebKitWebDriver
# and MiniBrowser.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
npx vite build --config bench/tallix/vite.config.ts
node bench/tallix/grid.mjs
