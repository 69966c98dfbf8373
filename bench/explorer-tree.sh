#!/usr/bin/env bash
# Explorer pane on a 10 000-note vault served by the packaged service, in Chromium: time until
# every row is shown, and the time one folder fold takes to reach the screen.
set -euo pipefail
cd "$(dirname "$0")"
node explorer-tree/run.mjs
