#!/usr/bin/env bash
# Cross-builds the Qt-free core (engine/, settings/, scantables/) and its
# checks for Windows with mingw-w64, and runs them under Wine in a private
# prefix, build-windows/wineprefix. Installs what is missing on Debian 12 first.
# Exits non-zero when the build or any check fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh g++-mingw-w64-x86-64-posix wine wine64

cmake --preset windows >/dev/null
cmake --build --preset windows --parallel 2

# A prefix of our own, so nothing of the user's Wine setup takes part; Mono
# and Gecko are never needed by a console program, so Wine is not to offer them.
export WINEPREFIX="$PWD/build-windows/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The server started here goes away when this script ends, ready or not.
trap 'wineserver -k 2>/dev/null || true' EXIT

# Root may create files in any folder, so that the checks of a folder the
# user may not write would prove nothing: as root, Wine runs without the
# capabilities that pass over permissions. Its server does the file work and
# must be started that way too, so none may be left from before.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --bounding-set=-dac_override,-dac_read_search --)
fi
wineserver -k 2>/dev/null || true

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    # Its first start reports every step, and that the 32-bit part of Wine
    # is not there; only a failure matters here.
    if ! "${as_user[@]}" wineboot --init >build-windows/wineboot.log 2>&1; then
        cat build-windows/wineboot.log >&2
        exit 1
    fi
fi

# Every check runs, so that one failure does not hide another.
status=0
for check in build-windows/tests/*/tst_*.exe; do
    echo "Running $check under $(wine --version)"
    "${as_user[@]}" wine "$check" || status=1
done
exit "$status"
