#!/usr/bin/env bash
# The sample level's frame in the window at 1280 x 720 beside its headless frame, on two cores
# (taskset) under Xvfb with Mesa's software renderer (llvmpipe, two threads). CI does not run it.
#   scripts/bench-window.sh [BENCHMARK OPTIONS]   (BUILD_DIR=... for another build than build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
bash scripts/deps.sh
if [ "$build" = build/default ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target window_bench >/dev/null
fi
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy
exec taskset -c 0,1 xvfb-run --auto-servernum --server-args="-screen 0 1280x720x24 -nolisten tcp" \
  "$build/bench/frontend/window_bench" "$@"
