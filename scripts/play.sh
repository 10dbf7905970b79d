#!/usr/bin/env bash
# Installs the dependencies, builds the game and plays a level headless.
#   scripts/play.sh                 the sample level with its shipped input script
#   scripts/play.sh ARGS...         the play program with these arguments (see apps/play/README.md)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target play
if [ $# -eq 0 ]; then
  set -- levels/sample --headless --seconds 120 --input levels/sample/playthrough.input
fi
exec build/default/apps/play/play "$@"
