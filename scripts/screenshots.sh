#!/usr/bin/env bash
# Pictures of the windows for the README: builds the picture tool and renders
# the backup window (backups of each colour, one selected) and the news viewer
# (the news it ships with, and news that offers an update) offscreen into
# docs/screenshots/ (or the folder given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshots}
TAVINOR_TARGETS=window_screenshots "$root/scripts/build.sh"
build=${TAVINOR_BUILD_DIR:-$root/build}
QT_QPA_PLATFORM=offscreen "$build/tests/screenshots/window_screenshots" "$out" \
  "$root/news/resources/TAV2012.html" 2> >(grep -v -e 'does not support' -e XDG_RUNTIME_DIR >&2)
