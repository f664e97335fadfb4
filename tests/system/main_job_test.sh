#!/usr/bin/env bash
# The main job (scripts/run.sh) on this build in a temporary work folder: its
# payslip PDFs are real payslips (read back with pdftotext), the encrypted
# copy opens with its password, and its backup is listed as one of this
# payroll program (lime). Nothing is written into the checkout.
# usage: main_job_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1 build=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavinor-main-job-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
work=$tmp/work
before=$(cd "$source" && git status --porcelain --untracked-files=all 2>/dev/null || true)

env -u DISPLAY -u WAYLAND_DISPLAY TAVINOR_NO_BUILD=1 TAVINOR_BUILD_DIR="$build" TAVINOR_WORK_DIR="$work" \
  "$source/scripts/run.sh" > "$tmp/run.log" 2>&1 || { cat "$tmp/run.log"; exit 1; }

pdfs=$work/payslips/pdf
for name in 1-jansen 2-bakker 3-visser 4-mulder; do
  pdftotext -layout "$pdfs/2011-02-$name.pdf" "$tmp/$name.txt"
  [ "$(grep -c $'\f' "$tmp/$name.txt")" = 1 ] || { echo "$name: not one page"; exit 1; }
  for text in "Loonstrook" "februari 2011" "Bakkerij De Korenschoof" "Brutoloon" "Loonheffing" "Nettoloon" \
      "Werkgeverslasten"; do
    grep -q "$text" "$tmp/$name.txt" || { echo "$name: no '$text'"; cat "$tmp/$name.txt"; exit 1; }
  done
done
grep -Eq 'Salaris +€ 2\.600,00' "$tmp/1-jansen.txt" || { echo "Jansen's raised salary missing"; exit 1; }
grep -Eq 'Nettoloon +€ 1\.650,00' "$tmp/3-visser.txt" || { echo "Visser's net pay is not the one searched for"; exit 1; }
[ "$(pdftotext "$pdfs/2011-02-alle.pdf" - | grep -c $'\f')" = 4 ] || { echo "the month's file has not 4 pages"; exit 1; }
if pdftotext "$pdfs/2011-02-1-jansen-encrypted.pdf" - > /dev/null 2>&1; then
  echo "the encrypted payslip opens without its password"; exit 1
fi
# Read whole before grep -q: with pipefail, a grep that stops at its first
# match can fail the pipeline through the writer's broken pipe.
decrypted=$(pdftotext -upw lezen "$pdfs/2011-02-1-jansen-encrypted.pdf" -)
grep -q "J.P. Jansen" <<< "$decrypted"

grep -Eq '^lime[[:space:]].*tavinor-2011-02\.zip' "$tmp/run.log" || { echo "the backup is not listed lime"; cat "$tmp/run.log"; exit 1; }
entries=$(unzip -Z1 "$work/backup/tavinor-2011-02.zip")
grep -q 'DATABASE.INI' <<< "$entries" || { echo 'no DATABASE.INI in the backup'; exit 1; }

after=$(cd "$source" && git status --porcelain --untracked-files=all 2>/dev/null || true)
[ "$before" = "$after" ] || { echo "the job wrote into the checkout:"; diff <(echo "$before") <(echo "$after"); exit 1; }
echo "system_main_job: ok"
