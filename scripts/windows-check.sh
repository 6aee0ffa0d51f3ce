#!/usr/bin/env bash
# Cross-builds the Qt-free core (engine/, settings/, scantables/, lists/) and its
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

# Wine's server does the file work and must run without root's capabilities
# like the checks (scripts/wine-run.sh), so none may be left from before.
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

# Every check of the core, each .exe run by CTest through scripts/wine-run.sh;
# their own lines (PASS, FAIL, SKIP, NOTE) are shown under each one's name.
echo "Running the core's checks under $(wine --version)"
ctest --preset windows --verbose 2>&1 | sed -E \
    -e '/^(UpdateCTestConfiguration|Constructing a list|Done constructing|Updating test list|Added 0 tests|Checking test dependency|test [0-9]+$)/d' \
    -e '/^[0-9]+: (Test command|Working Directory|Environment variables|Test timeout)/d' \
    -e '/^[0-9]+: ( [A-Z_]+=|$)/d' -e 's/^[0-9]+: /    /'
