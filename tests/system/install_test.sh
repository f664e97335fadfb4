#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it from outside: an
# outside CMake project (find_package(Tavinor)), a pkg-config build, the
# Python package installed with pip, and installed programs. Nothing outside
# the temporary folder is written: the automation registry and the backup
# settings live in it too, and nothing is written under the prefix after the
# install.
# usage: install_test.sh BUILD_DIR CONSUMER_SOURCE C_COMPILER CXX_COMPILER SOURCE_DIR VERSION
set -euo pipefail
build=$1 consumer=$2 cc=$3 cxx=$4 source=$5 version=$6
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavinor-install-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"   # the consumers' return store is made in the working folder
prefix=$tmp/prefix
export AUTOMATION_REGISTRY=$tmp/registry.ini
export TAVINOR_BACKUP_SETTINGS=$tmp/backup.ini
export PYTHONDONTWRITEBYTECODE=1
unset AUTOMATION_LIBRARY LD_LIBRARY_PATH

step() { echo "== $*"; }

step "install into $prefix"
cmake --install "$build" --prefix "$prefix" > "$tmp/install.log"
grep -q "regsvr register" "$tmp/install.log"
for f in lib/libautomation.so lib/libautomation.so.1 lib/libtavinor_ui.so.1 lib/libscrivel.so lib/libscrivel.so.1 \
    lib/libkalvor.so lib/librovena.so \
    include/tavinor/pdfhelp/scrivel.h include/tavinor/platform/automation/automation.h \
    include/tavinor/calc/automation/kalvor_interfaces.h include/tavinor/calc/automation/interfaces/kalvor.def \
    include/tavinor/return_data/automation/rovena_interfaces.h \
    include/tavinor/platform/automation/interfaces.h \
    lib/cmake/Tavinor/TavinorConfig.cmake lib/pkgconfig/tavinor-scrivel.pc \
    bin/kalvor bin/rovena bin/regsvr bin/pdfdemo bin/payslip_pdf bin/tavinorbackup-cli \
    share/tavinor/payslip-logo.bmp share/man/man1/kalvor.1 share/man/man1/tavinorbackup-cli.1 \
    share/man/man1/payslip_pdf.1; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
if [ -e "$prefix/bin/tavinorbackup" ]; then
  for f in share/tavinor/TAVINOR_HELP.html share/tavinor/TAV2012.html share/man/man1/tavinorbackup.1 \
      share/man/man1/morvel.1; do
    [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
  done
fi

step "Linux layout: versioned libraries hosts link, plug-ins as they are, headers once, no documents in bin/"
for lib in scrivel automation; do
  soname=$(readelf -d "$prefix/lib/lib$lib.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
  [ "$soname" = "lib$lib.so.1" ] || { echo "lib$lib.so: SONAME '$soname'"; exit 1; }
  [ -L "$prefix/lib/lib$lib.so" ] && [ -L "$prefix/lib/lib$lib.so.1" ] || { echo "lib$lib.so: links missing"; exit 1; }
done
for lib in kalvor rovena; do
  [ -f "$prefix/lib/lib$lib.so" ] && [ ! -L "$prefix/lib/lib$lib.so" ] || { echo "lib$lib.so is not a plain file"; exit 1; }
  if readelf -d "$prefix/lib/lib$lib.so" | grep -q SONAME.*'\.so\.'; then echo "lib$lib.so has a versioned SONAME"; exit 1; fi
done
stray=$(cd "$prefix" && find include -maxdepth 1 -type f; find bin -type f ! -perm -u+x)
[ -z "$stray" ] || { echo "outside include/tavinor or not a program in bin/: $stray"; exit 1; }
grep -q '^\.TH' "$prefix/share/man/man1/kalvor.1"
grep -q 'calc' "$prefix/share/man/man1/kalvor.1"
touch "$tmp/installed.stamp"

step "register the installed servers in a temporary registry"
"$prefix/bin/regsvr" register "$prefix/lib/libkalvor.so" "$prefix/lib/librovena.so"
"$prefix/bin/regsvr" list > "$tmp/registered.txt"
grep -q "Kalvor.Kalvor" "$tmp/registered.txt"

step "outside CMake project with find_package(Tavinor)"
cmake -S "$consumer" -B "$tmp/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" > "$tmp/consumer-configure.log"
cmake --build "$tmp/consumer" > "$tmp/consumer-build.log"
grep -qx "$prefix/lib/libkalvor.so" "$tmp/consumer/servers.txt"
"$tmp/consumer/consumer_c"
grep -q 'NEEDED.*\[libscrivel\.so\.1\]' <<< "$(readelf -d "$tmp/consumer/consumer_c")" || { echo "consumer_c does not need libscrivel.so.1"; exit 1; }
"$tmp/consumer/consumer_cxx"

step "pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
pkg-config --modversion tavinor-automation tavinor-scrivel tavinor-kalvor tavinor-rovena
# shellcheck disable=SC2046
"$cc" -o "$tmp/consumer_pc" "$consumer/consumer.c" $(pkg-config --cflags --libs tavinor-scrivel tavinor-automation)
"$tmp/consumer_pc"
# shellcheck disable=SC2046
"$cxx" -std=c++20 -o "$tmp/consumer_pc_cxx" "$consumer/consumer.cpp" $(pkg-config --cflags --libs tavinor-kalvor tavinor-rovena)
"$tmp/consumer_pc_cxx"

step "installed programs"
# (Outputs go to files: grep -q on a pipe may close it before the program is done.)
"$prefix/bin/kalvor" --help > "$tmp/kalvor-help.txt"
grep -q "kalvor calc" "$tmp/kalvor-help.txt"
echo '{"inputs": {"Tijdvak": 3, "Einddatum": "2011-06-30", "Geboortedatum": "1975-04-12", "Tariefgroep": 1}, "fixed": [{"Naam": "Salaris", "waarde": 3000, "LoonLbFactor": 1, "NettoloonFactor": 1}]}' |
  "$prefix/bin/kalvor" calc > "$tmp/payslip.json"
grep -q '"ok": *true' "$tmp/payslip.json"
"$prefix/bin/tavinorbackup-cli" --help > "$tmp/backup-help.txt"
grep -q "restore-file" "$tmp/backup-help.txt"
"$prefix/bin/pdfdemo" "$tmp/payslip.pdf" > /dev/null
[ "$(head -c 5 "$tmp/payslip.pdf")" = "%PDF-" ]
# The installed payslip writer finds its logo under share/tavinor.
python3 - "$tmp/payslip.json" "$tmp/document.json" <<'PY'
import json, sys
result = json.load(open(sys.argv[1]))
json.dump({"employer": {"name": "Bakkerij"}, "period": "juni 2011",
           "payslips": [{"employee": {"name": "J. Jansen"}, "result": result}]}, open(sys.argv[2], "w"))
PY
"$prefix/bin/payslip_pdf" "$tmp/document.json" "$tmp/real-payslip.pdf"
pdftotext "$tmp/real-payslip.pdf" "$tmp/real-payslip.txt"
grep -q "€ 3.000,00" "$tmp/real-payslip.txt"
[ "$(pdfimages -list "$tmp/real-payslip.pdf" | tail -n +3 | wc -l)" = 1 ] || { echo "no logo on the payslip"; exit 1; }

step "the backup tool without the payroll program beside it: --program-dir, then the setting"
payroll=$tmp/payroll
mkdir -p "$payroll/data"
printf '#!/bin/sh\n' > "$payroll/tavinor" && chmod +x "$payroll/tavinor"
printf '[Database]\n' > "$payroll/data/DATABASE.INI"
if "$prefix/bin/tavinorbackup-cli" list > "$tmp/no-program.txt" 2>&1; then
  echo "tavinorbackup-cli worked without a payroll program"; exit 1
fi
"$prefix/bin/tavinorbackup-cli" --program-dir "$payroll" make "$payroll/backup/eerste.zip"
unzip -tq "$payroll/backup/eerste.zip"
"$prefix/bin/tavinorbackup-cli" list > "$tmp/list.txt"   # the folder from the Path setting now
grep -q "^lime.*eerste.zip" "$tmp/list.txt"

step "Python module"
PYTHONPATH=$(echo "$prefix"/lib/python3*/dist-packages) python3 -c '
from automation import Dispatch
k = Dispatch("Kalvor.Kalvor")
k.Tijdvak = 3
assert k.Tijdvak == 3, k.Tijdvak
print("Python: Kalvor.Kalvor Versie", k.Versie)'

step "pip install of the Python package (offline, the system's setuptools)"
cp -r "$source/python" "$tmp/python-source"   # pip builds in the source folder: not in the checkout
# The system's Python: its setuptools and wheel are the build backend.
/usr/bin/python3 -m venv --system-site-packages "$tmp/venv"
"$tmp/venv/bin/python" -m pip install --quiet --no-build-isolation --no-index --no-deps "$tmp/python-source" \
  > "$tmp/pip.log" 2>&1 || { cat "$tmp/pip.log"; exit 1; }
"$tmp/venv/bin/python" -m pip show tavinor-automation > "$tmp/pip-show.txt"
grep -qx "Version: $version" "$tmp/pip-show.txt"
(cd "$tmp" && AUTOMATION_LIBRARY=$prefix/lib "$tmp/venv/bin/python" -c '
import os, automation
from automation import Dispatch
assert "/venv/" in automation.__file__, automation.__file__
assert os.path.exists(os.path.join(os.path.dirname(automation.__file__), "py.typed"))
k = Dispatch("Kalvor.Kalvor")
assert repr(k).startswith("<automation.Dispatch \x27Kalvor.Kalvor\x27 IKalvor at 0x"), repr(k)
assert {"Tijdvak", "ExecuteLB", "Nettoloon"} <= set(dir(k)), dir(k)
k.Tijdvak = 3
print("pip:", repr(k), len(dir(k)), "names")')

step "nothing written under the prefix after the install"
written=$(find "$prefix" -newer "$tmp/installed.stamp" ! -type d)
[ -z "$written" ] || { echo "written under the prefix: $written"; exit 1; }
echo "system_install: ok"
