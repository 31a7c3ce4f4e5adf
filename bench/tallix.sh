#!/usr/bin/env bash
# Tallix in the real web engine: the formula engine side by side with HyperFormula (results
# compared) on small sheets, whole sheets of 10,000 and 100,000 formulas, running totals,
# edits that 10,000 cells depend on and the first edit after opening a 100,000-formula
# sheet; and the grid opening a 5,000 x 10 sheet, an arrow key and a keystroke. Needs Xvfb,
# WebKitWebDriver and MiniBrowser. bench/tallix/profile.sh profiles the engine under node.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
npx vite build --config bench/tallix/vite.config.ts
node bench/tallix/run.mjs
