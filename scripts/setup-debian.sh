#!/usr/bin/env bash
# Installs what building and testing needs on Debian 12, only what is missing,
# and any further packages named on the command line (the Windows check and
# the fuzzers name theirs). Quiet when everything is already there.
set -euo pipefail

packages=(
    g++ cmake ninja-build
    qt6-base-dev qt6-serialport-dev
    qt6-tools-dev qt6-l10n-tools   # lupdate and lrelease: the translations (translations/)
    qt6-translations-l10n   # Qt's own texts in the program's languages (qtbase_tr.qm)
    fonts-dejavu-core   # text metrics for the offscreen GUI tests
    xvfb xdotool libxcb1-dev   # the end-to-end tests: a private X server, input events, the close message
    desktop-file-utils   # checks the Linux desktop entry
    dtv-scan-tables   # the satellites and transponders the fill dialog offers (/usr/share/dvb/dvb-s/)
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
