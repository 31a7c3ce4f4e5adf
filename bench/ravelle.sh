#!/usr/bin/env bash
# Ravelle in the real web engine: opening decks of 25 and 100 slides with a 1 MB
# image on every tenth, one pointer move of a drag on the stage, and one key press
# in the presenter. Needs Xvfb, WebKitWebDriver and MiniBrowser.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
npx vite build --config bench/ravelle/vite.config.ts
node bench/ravelle/run.mjs
