#!/usr/bin/env bash
# The reading view on notes of 24 and 246 KiB: vault-syntax rewrite, full render, and a render
# after one paragraph changed (cut into blocks, and whole) and after a new link check.
set -euo pipefail
cd "$(dirname "$0")/../web"
npx vitest bench --run src/reader/rendering.bench.ts
