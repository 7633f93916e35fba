#!/usr/bin/env bash
# Builds the app and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset app >/dev/null
cmake --build --preset app
exec build-app/brightpass
