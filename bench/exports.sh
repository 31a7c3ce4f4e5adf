#!/usr/bin/env bash
# The exports in the real web engine: Markdown, text and slides of a 2 MB body and
# CSV of a 5,000 x 10 sheet with formulas, at 1x and 4x. Needs Xvfb, WebKitWebDriver
# and MiniBrowser.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
npx vite build --config bench/exports/vite.config.ts
node bench/exports/run.mjs
