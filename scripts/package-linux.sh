#!/usr/bin/env bash
# Builds the Debian package dist/velmora-downloader_VERSION_amd64.deb: both
# programs from the package preset (Release, hardened, config.dat per user,
# installed under /usr) in build-package/, packed by CPack's DEB generator
# with the library dependencies dpkg-shlibdeps finds, then checked with
# lintian, which must report no error.
#
#   bash scripts/package-linux.sh
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
# dpkg-shlibdeps and its file, appstreamcli for the metainfo test, lintian.
bash scripts/setup-debian.sh dpkg-dev file lintian appstream

cmake --preset package >/dev/null
cmake --build --preset package
rm -rf build-package/dist
(cd build-package && cpack -G DEB --config CPackConfig.cmake)
package="$(ls build-package/dist/velmora-downloader_*_amd64.deb)"
mkdir -p dist
rm -f dist/velmora-downloader_*_amd64.deb
cp "$package" dist/
package="dist/$(basename "$package")"

# Every tag down to the notes: an error fails the build; docs/linux.md says
# why each tag that is left stays.
lintian --no-tag-display-limit --display-info --fail-on error "$package"
echo "Built $package ($(du -k "$package" | cut -f1) KiB)"
