#!/usr/bin/env bash
# Installs the dependencies, starts the services the tests need, then builds and runs every
# test twice: a normal build and an AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Services started before the build; results-cluster.sh needs the built server and is started by the
# tests that use it.
for s in scripts/services/*.sh; do
  [ "$(basename "$s")" = results-cluster.sh ] || bash "$s"
done
jobs=$(nproc)
for preset in default asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
