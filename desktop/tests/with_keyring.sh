#!/usr/bin/env bash
# Runs a command on its own session bus with a fresh, unlocked gnome-keyring whose HOME and XDG
# folders are temporary, so the user's keyring is never touched.
set -euo pipefail
if [ -z "${TOLVAREN_KEYRING_SCRATCH:-}" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  # Set before the bus starts, so a service the bus activates sees the temporary folders too.
  export TOLVAREN_KEYRING_SCRATCH=$scratch HOME=$scratch/home XDG_DATA_HOME=$scratch/data \
    XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/run
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  dbus-run-session -- "$0" "$@"
  exit $?
fi
scratch=$TOLVAREN_KEYRING_SCRATCH
trap 'kill "${keyring_pid:-}" 2>/dev/null || true' EXIT
# --unlock reads the login keyring's password from standard input and creates the keyring.
printf 'keyring-test-password' | gnome-keyring-daemon --unlock --components=secrets --daemonize >"$scratch/env"
keyring_pid=$(sed -n 's/^GNOME_KEYRING_PID=//p' "$scratch/env")
# Wait until the daemon owns its bus name; otherwise the first call would have the bus start a
# second, locked daemon.
for _ in $(seq 100); do
  if gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true; then
    break
  fi
  sleep 0.1
done
"$@"
