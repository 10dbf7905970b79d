#!/usr/bin/env bash
# Installs the dependencies, starts the services the tests need, then builds and runs every
# test twice: a normal build and an AddressSanitizer + UndefinedBehaviorSanitizer build.
# stdout is the test runs' alone; installing, services and building report on stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh >&2
# Services started before the build; results-cluster.sh needs the built server and is started by the
# tests that use it.
for s in scripts/services/*.sh; do
  [ "$(basename "$s")" = results-cluster.sh ] || bash "$s" >&2
done
jobs=$(nproc)
for preset in default asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" >&2
  ctest --preset "$preset" -j "$jobs"
done
