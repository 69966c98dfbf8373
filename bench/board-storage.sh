#!/usr/bin/env bash
# Board storage on a 2 000-element board: the writers, the readers and the derived facts.
set -euo pipefail
cd "$(dirname "$0")/../web"
npx vitest bench --run src/drawing/boardStorage.bench.ts
