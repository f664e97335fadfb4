#!/usr/bin/env bash
# Builds the project and runs the main job on the embedded defaults; what it
# makes goes into the work folder ($TAVINOR_WORK_DIR, default build/run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${TAVINOR_BUILD_DIR:-$root/build}
work=${TAVINOR_WORK_DIR:-$build/run}
mkdir -p "$work"

echo "== Monthly wage tax of sample wages per year"
"$build/tools/wagetax_table/wagetax-table"

echo
echo "== Sample payslip PDF (plain and encrypted)"
"$build/tools/pdfdemo/pdfdemo" --jpeg "$root/tests/data/pdfhelp/photo.jpg" "$work/payslip.pdf"
"$build/tools/pdfdemo/pdfdemo" --jpeg "$root/tests/data/pdfhelp/photo.jpg" \
  --user lezen --owner beheer "$work/payslip-encrypted.pdf"
echo "Made: $work/payslip.pdf and $work/payslip-encrypted.pdf (user password 'lezen')"

# The news viewer needs a screen; with one, show it against a news server on this machine.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/news/morvel" ]; then
  echo
  echo "== News viewer against a local news server (close the window to go on)"
  "$root/news/scripts/show-local-news.sh" "$build/news/morvel"
fi
