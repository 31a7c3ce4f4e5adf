#!/usr/bin/env bash
# The font picker and the formatting toolbar in the real web engine: click to
# panel painted and the stylesheets it asks for, and one toolbar command in a
# 12,000-word document. Needs Xvfb, WebKitWebDriver and MiniBrowser.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
npx vite build --config bench/fonts/vite.config.ts
node bench/fonts/run.mjs
