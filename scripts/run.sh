#!/usr/bin/env bash
# Builds the project and runs the main job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${TAVINOR_BUILD_DIR:-$root/build}
if [ -x "$build/tools/kalvor/kalvor-sample" ]; then
  "$build/tools/kalvor/kalvor-sample"
else
  echo "The main job is not built yet."
fi
