#!/usr/bin/env bash
# Builds the project and runs the main job end to end on the embedded
# defaults, in a fresh work folder laid out as the payroll program's folder:
#   January 2011 payslips through kalvor (one a net-to-gross search), the
#   January return through rovena into its store, marked sent; February's
#   payslips with a correction of January, and February's return carrying it;
#   payslip PDFs through payslip_pdf (libscrivel.so); a backup of the folder
#   with tavinorbackup-cli, listed as a backup of this payroll program.
# The work folder is $TAVINOR_WORK_DIR (must be new or empty) or a new
# temporary folder. The automation registry and the backup settings live in
# it, so the user's own ($AUTOMATION_REGISTRY, ~/.config/...) are not touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only what the job runs; the tests and benchmarks are built by scripts/test.sh.
targets="wagetax-table regsvr kalvor_server rovena kalvor rovena_client payslip_pdf tavinorbackup-cli"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then targets="$targets morvel"; fi
# TAVINOR_NO_BUILD=1 runs the job on the build as it stands (the tests do).
if [ -z "${TAVINOR_NO_BUILD:-}" ]; then TAVINOR_TARGETS=$targets "$root/scripts/build.sh"; fi
build=${TAVINOR_BUILD_DIR:-$root/build}

if [ -n "${TAVINOR_WORK_DIR:-}" ]; then
  work=$TAVINOR_WORK_DIR
  if [ -e "$work" ] && [ -n "$(ls -A "$work")" ]; then
    echo "run.sh: $work is not empty; name a new folder in TAVINOR_WORK_DIR or leave it unset" >&2
    exit 1
  fi
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/tavinor-run.XXXXXX")
fi
export AUTOMATION_REGISTRY=$work/automation-registry.ini
export TAVINOR_BACKUP_SETTINGS=$work/backup.ini
unset AUTOMATION_LIBRARY

kalvor=$build/tools/kalvor/kalvor
rovena=$build/tools/rovena/rovena
payroll=$root/scripts/payroll
employees=$payroll/employees.json
mkdir -p "$work/data" "$work/backup" "$work/payslips" "$work/returns"
# The backup tool backs up the folder of the payroll program, which it knows
# by the program file; this stands in for it.
printf '#!/bin/sh\necho "stand-in for the Tavinor payroll program"\n' > "$work/tavinor"
chmod +x "$work/tavinor"
printf '[Loonrun]\nWerkgever=Bakkerij De Korenschoof\nPerioden=2011-01,2011-02\n' > "$work/data/loonrun.ini"
# The payroll program's database description and a table of its own: a
# backup holds DATABASE.INI, and a restore needs afdel_functie.dbf.
printf '[Database]\nAdministratie=Bakkerij De Korenschoof\nJaar=2011\n' > "$work/data/DATABASE.INI"
printf 'afdeling;functie\nbakkerij;bakker\nwinkel;verkoper\n' > "$work/data/afdel_functie.dbf"

echo "== Monthly wage tax of sample wages per year"
"$build/tools/wagetax_table/wagetax-table" | tee "$work/wagetax-table.txt"

echo
echo "== Registering the automation servers in $AUTOMATION_REGISTRY"
"$build/tools/regsvr/regsvr" register "$build/calc/automation/libkalvor.so" \
  "$build/return_data/automation/librovena.so"

# Computes a month's payslips: payslips/MONTH[SUFFIX].jsonl from the cases.
payslips() {
  local month=$1 suffix=$2
  shift 2
  python3 "$payroll/payslip_cases.py" "$employees" "$month" "$@" > "$work/payslips/$month$suffix-cases.jsonl"
  "$kalvor" calc --jsonl "$work/payslips/$month$suffix-cases.jsonl" > "$work/payslips/$month$suffix.jsonl"
  python3 "$payroll/payslip_table.py" "$employees" "$work/payslips/$month$suffix.jsonl"
}
# Builds a return with rovena into the store in the work folder and writes
# its message to backup/loonaangifte-MONTH.xml; prints the BerichtID.
build_return() {
  local month=$1
  "$rovena" build "$work/returns/$month.json" --json --db "$work" > "$work/returns/$month-answer.json"
  python3 - "$work/returns/$month-answer.json" "$work/backup/loonaangifte-$month.xml" <<'PY'
import json, sys
answer = json.load(open(sys.argv[1], encoding="utf-8"))
with open(sys.argv[2], "w", encoding="utf-8", newline="") as f:
    f.write(answer["Xml"])
print("BerichtID %d, TotaalGeneraal %d, message in %s" % (answer["BerichtID"], answer["TotaalGeneraal"], sys.argv[2]),
      file=sys.stderr)
for line in answer["Correcties"].splitlines():
    print("Correctie: " + line, file=sys.stderr)
print(answer["BerichtID"])
PY
}

echo
echo "== January 2011: payslips through kalvor (Visser: net-to-gross search)"
payslips 2011-01 ""
echo
echo "== January 2011: the return through rovena, marked sent"
python3 "$payroll/return_case.py" "$employees" 2011-01 "$work/payslips/2011-01.jsonl" > "$work/returns/2011-01.json"
januari=$(build_return 2011-01)
"$rovena" sent "$januari" --db "$work"

echo
echo "== February 2011: payslips; Jansen's salary is 2600.00 from January on"
payslips 2011-02 "" --salary 1=2600
echo "-- January again, corrected:"
payslips 2011-01 "-corrected" --salary 1=2600
echo
echo "== February 2011: the return through rovena, correcting January"
python3 "$payroll/return_case.py" "$employees" 2011-02 "$work/payslips/2011-02.jsonl" \
  --earlier 2011-01 "$work/payslips/2011-01.jsonl" "$work/payslips/2011-01-corrected.jsonl" > "$work/returns/2011-02.json"
februari=$(build_return 2011-02)
echo "Balance line of the correction in February's message:"
sed -n '/<SaldoCorrectiesVoorgaandTijdvak>/,/<TotGen>/p' "$work/backup/loonaangifte-2011-02.xml"

echo
echo "== Payslips of February as PDFs through payslip_pdf (libscrivel.so)"
pdfs=$work/payslips/pdf
documents=$pdfs/documents
mkdir -p "$pdfs"
python3 "$payroll/payslip_documents.py" "$employees" 2011-02 "$work/payslips/2011-02.jsonl" "$documents" \
  > "$documents.txt"
while read -r name; do
  "$build/tools/payslip_pdf/payslip_pdf" "$documents/$name.json" "$pdfs/2011-02-$name.pdf"
done < "$documents.txt"
"$build/tools/payslip_pdf/payslip_pdf" "$documents/all.json" "$pdfs/2011-02-alle.pdf"
read -r first < "$documents.txt"
"$build/tools/payslip_pdf/payslip_pdf" --user lezen --owner beheer "$documents/$first.json" \
  "$pdfs/2011-02-$first-encrypted.pdf"
(cd "$pdfs" && ls -- *.pdf)

echo
echo "== Backup of the work folder with tavinorbackup-cli"
"$build/backup/cli/tavinorbackup-cli" --program-dir "$work" make "$work/backup/tavinor-2011-02.zip"
unzip -t "$work/backup/tavinor-2011-02.zip" | tail -1
unzip -Z1 "$work/backup/tavinor-2011-02.zip" | sed 's/^/  /'
echo "-- the backup folder as the backup tool lists it (lime: a backup of this payroll program):"
"$build/backup/cli/tavinorbackup-cli" --program-dir "$work" list

echo
echo "== Summary"
cat <<SUMMARY
Work folder:       $work
Payslips (kalvor): $work/payslips/2011-01.jsonl, 2011-02.jsonl, 2011-01-corrected.jsonl (cases beside them)
Returns (rovena):  store $work/{Aangiften,Werknemers,Nominatieven,Collectieven}.nx1
                   January  BerichtID $januari (sent): $work/backup/loonaangifte-2011-01.xml
                   February BerichtID $februari (corrects January): $work/backup/loonaangifte-2011-02.xml
Payslip PDFs:      $work/payslips/pdf/ (a page per employee; 2011-02-alle.pdf has them all;
                   the *-encrypted.pdf opens with the password 'lezen')
Backup:            $work/backup/tavinor-2011-02.zip (unzip -t: ok)
Registry:          $AUTOMATION_REGISTRY
Wage-tax table:    $work/wagetax-table.txt
SUMMARY

# The news viewer needs a screen; with one, show it against a news server on this machine.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/news/morvel" ]; then
  echo
  echo "== News viewer against a local news server (close the window to go on)"
  "$root/news/scripts/show-local-news.sh" "$build/news/morvel"
fi
