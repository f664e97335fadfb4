#!/bin/sh
# Writes a program's manual page from its --help text with help2man.
# Without help2man the program gets a short page naming what it is, so the
# install never lacks one; a --help that fails with help2man present is a
# fault of the program and fails the build.
# usage: manpage.sh HELP2MAN|"" PROGRAM NAME DESCRIPTION VERSION OUTPUT
help2man=$1 program=$2 name=$3 description=$4 version=$5 output=$6
export QT_QPA_PLATFORM=offscreen
if [ -n "$help2man" ] &&
   timeout 20 "$help2man" --no-info --section=1 --name="$description" --version-string="$version" \
     --output="$output.new" "$program" 2> "$output.log" && [ -s "$output.new" ]; then
  mv "$output.new" "$output"
  rm -f "$output.log"
  exit 0
fi
if [ -n "$help2man" ]; then
  echo "manpage.sh: no page from '$name --help': $(cat "$output.log" 2>/dev/null)" >&2
  rm -f "$output.new" "$output.log"
  exit 1
fi
cat > "$output" <<PAGE
.TH $(echo "$name" | tr '[:lower:]' '[:upper:]') 1 "" "$name $version" "User Commands"
.SH NAME
$name \\- $description
.SH SYNOPSIS
.B $name
\\fB\\-\\-help\\fR
.SH DESCRIPTION
$description. Run \\fB$name \\-\\-help\\fR for its options.
PAGE
