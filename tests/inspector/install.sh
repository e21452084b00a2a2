#!/usr/bin/env bash
# Installs the pinned MCP Inspector into this folder (npm ci from the lock file), unless
# this very lock file was installed before. Install scripts of the packages are not run:
# the inspector's command-line client needs none.
set -euo pipefail
cd "$(dirname "$0")"
stamp=node_modules/.installed-package-lock.json
if [ -x node_modules/.bin/mcp-inspector ] && cmp -s package-lock.json "$stamp"; then
  exit 0
fi
npm ci --ignore-scripts --no-audit --no-fund
cp package-lock.json "$stamp"
