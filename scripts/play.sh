#!/usr/bin/env bash
# Installs the dependencies, builds the game and plays a level.
#   scripts/play.sh                 the sample level: in a window where a display exists,
#                                   otherwise headless with its shipped walkthrough (said on stderr)
#   scripts/play.sh ARGS...         the play program with these arguments (see apps/play/README.md)
# stdout is the play program's alone (the transcript); installing and building report on stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target play >&2
play=build/default/apps/play/play
if [ $# -gt 0 ]; then
  exec "$play" "$@"
fi
walkthrough=(levels/sample --headless --seconds 120 --input levels/sample/playthrough.input)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  status=0
  "$play" levels/sample || status=$?
  # 69: the window could not open after all (a display that is not there).
  [ "$status" -ne 69 ] && exit "$status"
fi
echo "play.sh: no display to open a window on; playing the sample level's walkthrough headless" >&2
exec "$play" "${walkthrough[@]}"
