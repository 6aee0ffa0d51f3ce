#!/usr/bin/env bash
# Tests the Debian package that scripts/package-linux.sh built, as root: it
# installs dist/velmora-downloader_VERSION_amd64.deb with apt-get, runs both
# programs as an ordinary user (the window on Xvfb, uploading to the virtual
# meter; velmora-cli with no display), removes the package again and checks
# that the user's config.dat stays (tests/linux-package/). The test and the
# virtual meter come from the default build.
#
#   bash scripts/package-linux.sh && bash scripts/test-linux-package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh util-linux
cmake --preset default >/dev/null
cmake --build --preset default --target tst_linuxpackage virtual-meter
ctest --preset linux-package
