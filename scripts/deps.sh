#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  # tool chain
  g++ cmake ninja-build pkg-config git
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  zlib1g-dev libsqlite3-dev sqlite3 libpugixml-dev libzip-dev libcurl4-openssl-dev
  libxml2-dev
  # reads the JSON of the command-line clients and the payslip tool
  libsimdjson-dev
  # only for the tests: the oracle of the JSON texts our programs have always written and said
  nlohmann-json3-dev
  libfreetype-dev libfontconfig-dev
  qt6-base-dev qt6-base-dev-tools libqt6widgets6 libqt6network6 libqt6printsupport6
  libqt6test6 libqt6concurrent6 libqt6svg6 qt6-qpa-plugins
  qt6-translations-l10n
  python3 python3-dev
  # the JSON Schemas of the kalvor case and the rovena return, checked by the tests
  python3-jsonschema
  # the Python package built and installed offline with pip (the system's setuptools as build backend)
  python3-pip python3-venv python3-setuptools python3-wheel
  # command lines; manual pages from the programs' --help
  libcli11-dev help2man
  # validators and real consumers used by the tests
  qpdf poppler-utils mupdf-tools python3-fonttools libxml2-utils unzip zip libharfbuzz-bin
  openssl xdg-utils valgrind
  # the clipboard of tavinorbackup-cli on a desktop, and a display to test it on
  xclip xvfb
  # fonts
  fonts-dejavu-core fonts-liberation fonts-freefont-ttf
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
