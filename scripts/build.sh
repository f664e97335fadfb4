#!/usr/bin/env bash
# Configures and builds the project into build/ (or $TAVINOR_BUILD_DIR).
# Extra arguments go to the CMake configure step, e.g. -DTAVINOR_SANITIZE=ON.
# $TAVINOR_TARGETS (names separated by spaces) builds only those targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=${TAVINOR_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
targets=()
for target in ${TAVINOR_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" --parallel "${TAVINOR_JOBS:-$(nproc)}" "${targets[@]}"
