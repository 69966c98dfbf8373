#!/usr/bin/env bash
# Runs a command on its own session bus with a fresh, unlocked gnome-keyring whose HOME and XDG
# folders are temporary, so the user's keyring is never touched.
set -euo pipefail
if [ -z "${TOLVAREN_KEYRING_BUS:-}" ]; then
  export TOLVAREN_KEYRING_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi
scratch=$(mktemp -d)
trap 'kill "${keyring_pid:-}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config \
  XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# --unlock reads the login keyring's password from standard input and creates the keyring.
printf 'keyring-test-password' | gnome-keyring-daemon --unlock --components=secrets --daemonize >"$scratch/env"
keyring_pid=$(sed -n 's/^GNOME_KEYRING_PID=//p' "$scratch/env")
"$@"
