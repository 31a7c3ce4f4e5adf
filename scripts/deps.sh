#!/usr/bin/env bash
# Installs what building (and, with "test", testing) Marlune needs from Debian's packages
# and the npm registry. Safe to run again: installed packages are skipped quickly.
set -euo pipefail
cd "$(dirname "$0")/.."

build_pkgs=(build-essential cmake pkg-config nodejs npm libgtk-3-dev libwebkit2gtk-4.1-dev
  libbrotli-dev brotli nlohmann-json3-dev libcurl4-openssl-dev libasio-dev libsecret-1-dev
  googletest libgtest-dev libgmock-dev librsvg2-bin libicu-dev fonts-noto-core fonts-noto-color-emoji
  fonts-droid-fallback fonts-noto-cjk)
test_pkgs=(xvfb xauth webkit2gtk-driver openbox xdotool x11-utils wmctrl xcompmgr gnome-keyring curl
  libsecret-tools dbus-daemon dbus-bin imagemagick valgrind gdb fonts-dejavu-core inotify-tools cmark cmark-gfm)

pkgs=("${build_pkgs[@]}")
[[ "${1:-}" == "test" ]] && pkgs+=("${test_pkgs[@]}")

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)

missing=()
for p in "${pkgs[@]}"; do
  # nodejs may come from another repository that already provides npm.
  if [[ "$p" == npm ]] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [[ ! -d node_modules ]] || [[ package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund
fi
