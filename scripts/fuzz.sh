#!/usr/bin/env bash
# Builds the scene-file fuzz target with clang (preset "fuzz") and runs it for a bounded time.
#   scripts/fuzz.sh [SECONDS] [more libFuzzer options]     (default 60 seconds)
# Seeds are the committed corpus of broken files and the shipped levels' scene files; inputs
# that crash or hang land in build/fuzz/findings/, and the script then exits non-zero. Add a
# small finding to tests/level/corpus/ once it is fixed, so the normal tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
work=build/fuzz/corpus
mkdir -p "$work" build/fuzz/findings
cp tests/level/corpus/*.yaml "$work"/
for file in levels/*/*.yaml; do
  level=$(basename "$(dirname "$file")")
  cp "$file" "$work/$level-$(basename "$file")"
done
exec build/fuzz/fuzz/scene_fuzz "$work" -dict=fuzz/scene.dict -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix=build/fuzz/findings/ "$@"
