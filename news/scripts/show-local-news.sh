#!/usr/bin/env bash
# Shows the news viewer against a news server on this machine: a sample news
# document that offers a verified update. Needs a display (or
# QT_QPA_PLATFORM=offscreen to run without one) and a built morvel.
# Usage: show-local-news.sh <path to morvel>
set -euo pipefail
morvel=${1:?"usage: $0 <path to morvel>"}
work=$(mktemp -d)
server_pid=""
cleanup() { if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi; rm -rf "$work"; }
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/site/quarel" "$work/config/tavinor" "$work/tmp"
printf '#!/bin/sh\necho "Dit zou de update zijn."\n' > "$work/site/setup.sh"
digest=$(sha256sum "$work/site/setup.sh" | cut -d' ' -f1)
cat > "$work/site/quarel/TAV2012.html" <<HTML
<html><head><meta charset="utf-8">
<meta name="Versie" content="2099.1.0">
<meta name="Url" content="http://127.0.0.1:$port/setup.sh">
<meta name="Sha256" content="$digest">
<meta name="LastModified" content="$(date +%Y%m%d.%H%M)">
</head><body>
<p class="Heading">Tavinor nieuws (lokale server)</p>
<p class="Subheading">U gebruikt versie *VERSION*</p>
<p class="NormalText">Er is een <span class="Keywords">update</span> klaar. Omdat deze server geen
https spreekt, biedt het programma alleen aan om de update op te slaan.</p>
<p class="Centered"><a class="Jump1" href="https://www.quarel.nl/">www.quarel.nl</a></p>
</body></html>
HTML
cat > "$work/config/tavinor/morvel.ini" <<INI
[Software]
Quarel%20Tavinor%20Updates%20en%20Nieuws\instellingen\NewsServer=http://127.0.0.1:$port
Quarel%20Tavinor%20Updates%20en%20Nieuws\instellingen\CrashServer=http://127.0.0.1:$port
INI

python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
server_pid=$!
sleep 0.5
echo "News server on http://127.0.0.1:$port; settings in $work/config/tavinor/morvel.ini"
XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" "$morvel"
