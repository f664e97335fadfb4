#!/usr/bin/env bash
# Runs every benchmark of the project and prints one table: each line that
# states a goal, under the name of its benchmark. Each benchmark measures its
# own baseline in the same run, so the ratios hold on any machine.
#
# usage: bench/run.sh [--full]
#   default  small sizes: a few minutes on two cores
#   --full   the benchmarks' own default sizes (500 MB backup, 10000 employees, ...)
# The build is taken from $TAVINOR_BUILD_DIR (default build/); the full output
# of each benchmark is kept in the log folder named at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVINOR_BUILD_DIR:-$root/build}
full=0
case "${1:-}" in
  --full) full=1 ;;
  "") ;;
  *) echo "usage: bench/run.sh [--full]" >&2; exit 2 ;;
esac

logs=$(mktemp -d "${TMPDIR:-/tmp}/tavinor-bench.XXXXXX")
# The benchmarks register servers; they go into a registry of this run only.
export AUTOMATION_REGISTRY=$logs/automation-registry.ini

# name | program | quick arguments | full arguments
benches=(
  "automation|automation/automation_bench||"
  "name look-up|automation/automation_name_lookup_bench||"
  "calc engine|calc/calc_engine_bench|2000|"
  # Its goals hold for 10000 payslips, a few seconds' work: on fewer, the
  # start of the program (loading the library) weighs on the ratio.
  "kalvor client|calc/automation/calc_automation_kalvor_bench|10000|"
  "return store|return_data/return_data_bench||"
  "return message|return_message/return_message_bench|--employees 2000 --rounds 1|"
  "rovena client|return_data/automation/return_data_automation_bench|2000|"
  "scrivel|pdfhelp/pdfhelp_bench|--megabytes 10|"
  "backup|backup/backup_bench|50|"
  "news markers|news/news_marker_bench||"
)

# The processors of a shared machine can differ in speed by a third, so
# each benchmark runs, with its baseline, on the one processor this script
# found itself on.
pin=()
if command -v taskset > /dev/null; then
  pin=(taskset -c "$(cut -d' ' -f39 /proc/self/stat)")
fi

failed=0
for entry in "${benches[@]}"; do
  IFS='|' read -r name program quick whole <<< "$entry"
  exe=$build/bench/$program
  log=$logs/$(basename "$program").log
  if [ ! -x "$exe" ]; then
    echo "-- $name: $exe is not built" | tee "$log"
    continue
  fi
  args=$quick
  [ "$full" = 1 ] && args=$whole
  echo "-- $name: $(basename "$exe") $args" >&2
  # shellcheck disable=SC2086  # the arguments are words
  if ! (cd "$logs" && "${pin[@]}" "$exe" $args) > "$log" 2>&1; then
    echo "   failed; see $log" >&2
    failed=1
  fi
done

echo
printf '%-15s %s\n' "Benchmark" "Measurement (ratio against the baseline of the same run, and its goal)"
printf '%-15s %s\n' "---------" "----------------------------------------------------------------------"
for entry in "${benches[@]}"; do
  IFS='|' read -r name program _ _ <<< "$entry"
  log=$logs/$(basename "$program").log
  grep -i "goal\|FAILED\|not built" "$log" | sed 's/^ *//' | while IFS= read -r line; do
    printf '%-15s %s\n' "$name" "$line"
    name=""
  done || printf '%-15s %s\n' "$name" "(no goal line; see $log)"
done
echo
echo "Full output: $logs"
exit $failed
