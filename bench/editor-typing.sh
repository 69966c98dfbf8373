#!/usr/bin/env bash
# Keystroke update time of the note editor in a 10 000-line note, live preview on and off, in Chromium.
set -euo pipefail
cd "$(dirname "$0")"
node editor-typing/run.mjs
