#!/usr/bin/env bash
# Runs a command inside a D-Bus session of its own with gnome-keyring's Secret Service,
# its keyring in a fresh folder and unlocked with a throwaway password.
set -euo pipefail
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" MARLUNE_TEST_SECRET_SERVICE=keyring
exec dbus-run-session -- bash -c 'printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' keyring "$@"
