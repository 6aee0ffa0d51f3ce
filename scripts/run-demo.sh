#!/usr/bin/env bash
# Builds the program and starts it in a demo folder of its own, attached to a
# virtual meter, so that Send performs a real upload without an instrument.
# When the window closes, prints what the meter received.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup-debian.sh
cmake --preset default >/dev/null
# Only what the demo runs: the test suites are the test command's to build.
cmake --build --preset default --target velmora-downloader virtual-meter

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the program is a desktop window and needs a graphical session (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
    exit 1
fi

demo="$root/build/demo"
mkdir -p "$demo"
cp build/app/velmora-downloader "$demo/"
# The program opens COM1; the port map sends COM1 to the virtual meter. The
# program rewrites only the entries bound from its window, so the demo's
# settings keep this one.
if [ ! -f "$demo/config.dat" ]; then
    printf '[PORTMAP]\r\nCOM1=%s\r\n' "$demo/meter" >"$demo/config.dat"
fi

report="$demo/meter-report.txt"
build/tools/virtual-meter --link "$demo/meter" --wire-timing >"$report" 2>&1 &
meter=$!
trap 'kill "$meter" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "$demo/meter" ] && break
    sleep 0.1
done
[ -e "$demo/meter" ] || { echo "The virtual meter did not start:" >&2; cat "$report" >&2; exit 1; }

echo "Demo folder: $demo (COM1 is the virtual meter; press Send)"
status=0
"$demo/velmora-downloader" || status=$?

kill -TERM "$meter" 2>/dev/null || true
wait "$meter" 2>/dev/null || true
trap - EXIT
echo
echo "What the virtual meter received:"
cat "$report"
exit "$status"
