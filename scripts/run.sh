#!/usr/bin/env bash
# Builds the project and runs the main job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${TAVINOR_BUILD_DIR:-$root/build}
if [ -x "$build/tools/wagetax_table/wagetax-table" ]; then
  "$build/tools/wagetax_table/wagetax-table"
else
  echo "The main job is not built yet."
fi
