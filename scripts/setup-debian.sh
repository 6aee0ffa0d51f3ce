#!/usr/bin/env bash
# Installs what building and testing needs on Debian 12, only what is missing,
# and any further packages named on the command line (the Windows check and
# the fuzzers name theirs), then generates the Turkish locale some checks
# run under. Quiet when everything is already there.
set -euo pipefail

packages=(
    g++ cmake ninja-build
    qt6-base-dev qt6-serialport-dev
    qt6-tools-dev qt6-l10n-tools   # lupdate and lrelease: the translations (translations/)
    qt6-translations-l10n   # Qt's own texts in the program's languages (qtbase_tr.qm)
    fonts-dejavu-core   # text metrics for the offscreen GUI tests, and the font the PDF sheet embeds (sheet/)
    poppler-utils   # pdftotext, pdfinfo and pdffonts: the sheet's tests read its PDF back
    xvfb xdotool libxcb1-dev   # the end-to-end tests: a private X server, input events, the close message
    openbox   # a window manager for the end-to-end test of a small, scaled screen
    desktop-file-utils   # checks the Linux desktop entry
    appstream man-db   # check the Debian package's metainfo and man pages
    dtv-scan-tables   # the satellites and transponders the fill dialog offers (/usr/share/dvb/dvb-s/)
    locales   # tr_TR.UTF-8, under which the checks match names and write numbers
    "$@"
)

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# The Turkish locale, generated once the locales package is there; a no-op
# when the system has it already.
turkish_locale() {
    grep -qix 'tr_TR\.utf-\?8' < <(locale -a 2>/dev/null) && return 0
    echo "Generating the tr_TR.UTF-8 locale"
    grep -q '^tr_TR\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
        echo 'tr_TR.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
    "${as_root[@]}" locale-gen >/dev/null
}

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
turkish_locale
