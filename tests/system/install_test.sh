#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it from outside: an
# outside CMake project (find_package(Tavinor)), a pkg-config build, the
# Python module and installed programs. Nothing outside the temporary folder
# is written: the automation registry lives in it too.
# usage: install_test.sh BUILD_DIR CONSUMER_SOURCE C_COMPILER CXX_COMPILER
set -euo pipefail
build=$1 consumer=$2 cc=$3 cxx=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavinor-install-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
export AUTOMATION_REGISTRY=$tmp/registry.ini
unset AUTOMATION_LIBRARY LD_LIBRARY_PATH

step() { echo "== $*"; }

step "install into $prefix"
cmake --install "$build" --prefix "$prefix" > "$tmp/install.log"
grep -q "regsvr register" "$tmp/install.log"
for f in lib/libautomation.so lib/libtavinor_ui.so lib/libscrivel.so lib/libkalvor.so lib/librovena.so \
    include/automation.h include/scrivel.h \
    include/tavinor/calc_automation/kalvor_interfaces.h \
    include/tavinor/return_data/automation/rovena_interfaces.h \
    include/tavinor/platform/automation/interfaces.h \
    lib/cmake/Tavinor/TavinorConfig.cmake lib/pkgconfig/tavinor-scrivel.pc \
    bin/kalvor bin/rovena bin/regsvr bin/pdfdemo bin/tavinorbackup-cli; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done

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
if [ -x "$prefix/bin/tavinorbackup" ]; then
  [ -f "$prefix/bin/TAVINOR_HELP.html" ] || { echo "help file not beside tavinorbackup"; exit 1; }
fi

step "Python module"
PYTHONPATH=$(echo "$prefix"/lib/python3*/dist-packages) python3 -c '
from automation import Dispatch
k = Dispatch("Kalvor.Kalvor")
k.Tijdvak = 3
assert k.Tijdvak == 3, k.Tijdvak
print("Python: Kalvor.Kalvor Versie", k.Versie)'
echo "system_install: ok"
