#!/usr/bin/env bash
# Start-up of the packaged desktop app under a virtual display: launch to /api/health, to the
# main window, and to the painted workspace; a few runs from an empty data folder and again.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" node host-startup/run.mjs
fi
node host-startup/run.mjs
