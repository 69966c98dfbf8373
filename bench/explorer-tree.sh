#!/usr/bin/env bash
# Explorer pane on a 10 000-note vault served by the packaged service, in Chromium: time until the
# tree holds every row, time until scrolling to the last row shows it, and the time one folder fold
# takes to reach the screen.
set -euo pipefail
cd "$(dirname "$0")"
node explorer-tree/run.mjs
