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
echo "== Sample payslips through the Kalvor automation server (kalvor calc)"
# Registers libkalvor.so for this user ($AUTOMATION_REGISTRY when set), as an installer does.
"$build/tools/regsvr/regsvr" register "$build/calc_automation/libkalvor.so"
"$build/tools/kalvor/kalvor" calc "$root/tools/kalvor/examples/payslip.json" > "$work/payslip-result.json"
"$build/tools/kalvor/kalvor" calc --jsonl "$root/tools/kalvor/examples/payslips.jsonl" > "$work/payslip-results.jsonl"
python3 - "$work/payslip-result.json" "$work/payslip-results.jsonl" <<'PY'
import json, sys
results = [json.load(open(sys.argv[1]))] + [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
print("%-4s %-11s %10s %10s %10s %10s  %s" % ("", "Einddatum", "Bruto", "LbNormaal", "Nettoloon", "WgLasten", "Meldingen"))
for n, r in enumerate(results, 1):
    v = r["results"]
    print("%-4d %-11s %10.2f %10.2f %10.2f %10.2f  %s" % (n, v["Einddatum"], v["Brutoloon"], v["LbNormaal"],
          v["Nettoloon"], v["WgLasten"], "; ".join(r["messages"])))
PY
echo "Made: $work/payslip-result.json and $work/payslip-results.jsonl"

echo
echo "== Sample payslip PDF (plain and encrypted)"
"$build/tools/pdfdemo/pdfdemo" --jpeg "$root/tests/data/pdfhelp/photo.jpg" "$work/payslip.pdf"
"$build/tools/pdfdemo/pdfdemo" --jpeg "$root/tests/data/pdfhelp/photo.jpg" \
  --user lezen --owner beheer "$work/payslip-encrypted.pdf"
echo "Made: $work/payslip.pdf and $work/payslip-encrypted.pdf (user password 'lezen')"

echo
echo "== Wage tax returns of January and February 2011, February correcting January"
# Registering makes Rovena.RovenaXtd available to every automation client of
# this user (Python: Dispatch("Rovena.RovenaXtd")).
"$build/tools/regsvr/regsvr" register "$build/return_data/automation/librovena.so"
db="$work/rovena-db"
rm -rf "$db" && mkdir -p "$db"
examples="$root/tools/rovena/examples"
# Writes the message of a `rovena build --json` answer to the file, shows the
# outputs, and keeps the BerichtID in $work/berichtid.
show_return() {
  python3 -c '
import json, sys
answer = json.load(sys.stdin)
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write(answer["Xml"])
print("BerichtID %d, TotaalGeneraal %d, message in %s" % (answer["BerichtID"], answer["TotaalGeneraal"], sys.argv[1]))
for line in answer["Correcties"].splitlines():
    print("Correctie: " + line)
with open(sys.argv[2], "w") as f:
    print(answer["BerichtID"], file=f)' "$1" "$work/berichtid"
}
"$build/tools/rovena/rovena" build "$examples/januari-2011.json" --json --db "$db" |
  show_return "$work/loonaangifte-2011-01.xml"
"$build/tools/rovena/rovena" sent "$(cat "$work/berichtid")" --db "$db"
"$build/tools/rovena/rovena" build "$examples/februari-2011.json" --json --db "$db" |
  show_return "$work/loonaangifte-2011-02.xml"
rm -f "$work/berichtid"
echo "Balance line of the correction in February's message:"
sed -n '/<SaldoCorrectiesVoorgaandTijdvak>/,/<TotGen>/p' "$work/loonaangifte-2011-02.xml"

# The news viewer needs a screen; with one, show it against a news server on this machine.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/news/morvel" ]; then
  echo
  echo "== News viewer against a local news server (close the window to go on)"
  "$root/news/scripts/show-local-news.sh" "$build/news/morvel"
fi
