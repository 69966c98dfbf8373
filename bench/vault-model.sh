#!/usr/bin/env bash
# The client's notes model on a 10 000-note vault: load, search, explorer tree, relations.
set -euo pipefail
cd "$(dirname "$0")/../web"
npx vitest bench --run src/vault/vaultModel.bench.ts
