#!/usr/bin/env bash
# Runs one Windows program of the core's checks under Wine, for CTest in the
# windows preset (its CMAKE_CROSSCOMPILING_EMULATOR) and for
# scripts/windows-check.sh: in the prefix build-windows/wineprefix unless
# WINEPREFIX names another.
#
# Root may create files in any folder, so that the checks of a folder the
# user may not write would prove nothing: as root, Wine runs without the
# capabilities that pass over permissions. Its server does the file work and
# is started by the first program run here, the same way.
set -euo pipefail
export WINEPREFIX="${WINEPREFIX:-$(cd "$(dirname "$0")/.." && pwd)/build-windows/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --bounding-set=-dac_override,-dac_read_search -- wine "$@"
fi
exec wine "$@"
