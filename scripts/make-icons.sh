#!/usr/bin/env bash
# Renders the program's icon, packaging/icons/velmora-downloader.svg, into the
# PNG sizes Windows and Linux ask for and into the Windows .ico, next to it.
# The results are committed; run this again after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"

bash ../../scripts/setup-debian.sh librsvg2-bin icoutils

sizes=(16 24 32 48 256)
pngs=()
for size in "${sizes[@]}"; do
    rsvg-convert --width "$size" --height "$size" velmora-downloader.svg \
        --output "velmora-downloader-$size.png"
    pngs+=("velmora-downloader-$size.png")
done
# The small sizes as bitmaps, which every Windows version reads; 256 pixels as
# PNG inside the .ico, as Windows expects of that size.
icotool --create --output velmora-downloader.ico \
    "${pngs[@]:0:4}" --raw="velmora-downloader-256.png"
ls -l velmora-downloader*
