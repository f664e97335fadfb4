#!/usr/bin/env bash
# Configures and builds the project into build/ (or $TAVINOR_BUILD_DIR).
# Extra arguments go to the CMake configure step, e.g. -DTAVINOR_SANITIZE=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=${TAVINOR_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build" --parallel "${TAVINOR_JOBS:-$(nproc)}"
