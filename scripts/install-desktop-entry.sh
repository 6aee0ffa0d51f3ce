#!/usr/bin/env bash
# Adds the program to the user's application menu: the desktop entry in
# ~/.local/share/applications, pointing at the built program, and the icon in
# the user's icon theme. Nothing outside the user's own folders is touched.
#
#   bash scripts/install-desktop-entry.sh [program]   (default: build/app/velmora-downloader)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath -- "${1:-$repo/build/app/velmora-downloader}")"
[ -x "$program" ] || { echo "No program at $program: build it first (see the README)" >&2; exit 1; }

data="${XDG_DATA_HOME:-$HOME/.local/share}"
for size in 16 24 32 48 256; do
    install -D -m 644 "$repo/packaging/icons/velmora-downloader-$size.png" \
        "$data/icons/hicolor/${size}x$size/apps/velmora-downloader.png"
done
install -D -m 644 "$repo/packaging/icons/velmora-downloader.svg" \
    "$data/icons/hicolor/scalable/apps/velmora-downloader.svg"

# Exec takes the path quoted, with ", `, $ and \ escaped inside the quotes,
# and every \ of that doubled again by the desktop file's own string rules.
quoted="$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g')"
mkdir -p "$data/applications"
entry="$data/applications/velmora-downloader.desktop"
sed -e "s|^Exec=.*|Exec=\"$(printf '%s' "$quoted" | sed -e 's/[|&\\]/\\&/g')\"|" \
    "$repo/packaging/linux/velmora-downloader.desktop" >"$entry.tmp"
mv "$entry.tmp" "$entry"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$data/applications" || true
echo "Installed $entry for $program"
