#!/usr/bin/env bash
# Installs the dependencies, builds the game and plays the sample level headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target play
exec build/default/apps/play/play "$@"
