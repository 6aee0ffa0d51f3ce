#!/usr/bin/env bash
# Cross-builds Qt Base 6.4.2 and Qt Serial Port 6.4.2 for 64-bit Windows with
# mingw-w64, once, into a cache outside the clone, and prints the installed
# prefix on its last line. A later run with the same Qt version, configure
# options and compiler reuses the cache; any change builds a new one. Where
# ../shared/third-party/ holds a build made for exactly this cache key
# (qt-mingw-VERSION-KEY-install.tar.xz), it is unpacked, its digest checked
# first, instead of building. Qt Base's source is fetched either way: the
# Windows package takes Qt's licence texts and attributions from it.
#
#   VELMORA_QT_CACHE  the cache folder (default ~/.cache/velmora-downloader/qt-mingw)
#
# Qt Base is Debian 12's own source package qt6-base, fetched with
# apt-get source through a private deb-src list; Qt Serial Port comes from
# ../shared/third-party/, checked against its SHA256SUMS first.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
third_party="${VELMORA_THIRD_PARTY:-$repo/../shared/third-party}"

bash "$repo/scripts/setup-debian.sh" g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix dpkg-dev >&2

qt_version=6.4.2
debian_version=6.4.2+dfsg-10
serialport_archive=qtserialport-everywhere-src-$qt_version.tar.gz

# What a Windows user needs of Qt: Core, Gui and Widgets with the Windows
# platform plugin and its styles, and Serial Port. Everything third-party is
# Qt's bundled copy, so no DLL beyond Qt's own has to travel with the program.
# Debian's source lacks src/3rdparty/wintab, which tablet events need.
# OpenGL stays at its default (dynamic): the Windows platform plugin of 6.4.2
# does not compile without it.
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_testlib=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_system_libpng=OFF
    -DFEATURE_system_jpeg=OFF
    -DFEATURE_accessibility=ON
)

compiler_version="$(x86_64-w64-mingw32-g++-posix --version | head -n 1)"
key="$( { echo "$qt_version $debian_version"; echo "$compiler_version";
          printf '%s\n' "${qt_options[@]}"; cat "$repo/cmake/mingw-w64-shared.cmake"; } \
        | sha256sum | cut -c1-16)"
cache="${VELMORA_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora-downloader/qt-mingw}"
work="$cache/$qt_version-$key"
prefix="$work/install"

# Debian's source packages come through a private deb-src list made from the
# machine's own sources, leaving the system's apt configuration untouched.
apt_dir="$work/apt"
apt_source() {
    if [ ! -d "$apt_dir/lists" ]; then
        mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
        sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/parts/source.sources"
    fi
    local options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
                   -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
    [ -f "$apt_dir/updated" ] || { apt-get "${options[@]}" update -qq >&2 && touch "$apt_dir/updated"; }
    (cd "$work/src" && apt-get "${options[@]}" source -qq "$1" >&2)
}

# Qt Base: Debian's own source package, built below and read by the Windows
# package for Qt's licence texts, so a cache unpacked from an archive gets it
# too (fetching it takes seconds; building is what costs).
source_dir="$work/src/qt6-base-6.4.2+dfsg"
fetch_qtbase_source() {
    mkdir -p "$work/src"
    [ -f "$source_dir/CMakeLists.txt" ] || apt_source "qt6-base=$debian_version"
}

# Checks one file of the third-party folder against its line in SHA256SUMS.
check_third_party() {
    [ -f "$third_party/SHA256SUMS" ] || {
        echo "No $1: the third-party folder $third_party is missing (set VELMORA_THIRD_PARTY)" >&2
        exit 1
    }
    local line
    line="$(grep -F "  $1" "$third_party/SHA256SUMS" | grep -E "  $1\$" || true)"
    [ -n "$line" ] || {
        echo "$1 is not listed in $third_party/SHA256SUMS" >&2
        exit 1
    }
    (cd "$third_party" && echo "$line" | sha256sum --check --quiet) || {
        echo "$third_party/$1 does not match SHA256SUMS" >&2
        exit 1
    }
}

if [ -f "$prefix/.complete" ]; then
    fetch_qtbase_source
    echo "Qt $qt_version for Windows: cached in $prefix" >&2
    echo "$prefix"
    exit 0
fi

mkdir -p "$work"
start=$(date +%s)

# A build made elsewhere for this very key needs no rebuild: the key covers
# the Qt version, the compiler, the configure options and the toolchain file.
prebuilt="qt-mingw-$qt_version-$key-install.tar.xz"
if [ -f "$third_party/$prebuilt" ]; then
    check_third_party "$prebuilt"
    rm -rf "$prefix"
    tar -xJf "$third_party/$prebuilt" -C "$work"
    [ -f "$prefix/.complete" ] || {
        echo "$prebuilt did not unpack as install/ with install/.complete" >&2
        exit 1
    }
    fetch_qtbase_source
    echo "Qt $qt_version for Windows: unpacked $prebuilt into $prefix in $(( $(date +%s) - start )) s" >&2
    echo "$prefix"
    exit 0
fi

fetch_qtbase_source

# Qt Serial Port: the archive in the third-party folder, checked before
# anything is unpacked.
serialport_dir="$work/src/qtserialport-everywhere-src-$qt_version"
if [ ! -f "$serialport_dir/CMakeLists.txt" ]; then
    check_third_party "$serialport_archive"
    tar -xzf "$third_party/$serialport_archive" -C "$work/src"
fi

echo "Building Qt $qt_version for Windows in $work (about 40 minutes on two cores)" >&2
cmake -S "$source_dir" -B "$work/build-base" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-shared.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${qt_options[@]}" >"$work/configure-base.log" 2>&1 || {
    tail -n 40 "$work/configure-base.log" >&2
    exit 1
}
cmake --build "$work/build-base" --parallel "$(nproc)" >"$work/build-base.log" 2>&1 || {
    grep -m 20 -B 2 -A 10 'error' "$work/build-base.log" >&2 || tail -n 40 "$work/build-base.log" >&2
    exit 1
}
cmake --install "$work/build-base" >"$work/install-base.log" 2>&1

# Qt's own toolchain file names the one Qt was built with; a later clone
# elsewhere passes its own copy the same way.
"$prefix/bin/qt-cmake" -S "$serialport_dir" -B "$work/build-serialport" -G Ninja \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-shared.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release >"$work/configure-serialport.log" 2>&1 || {
    tail -n 40 "$work/configure-serialport.log" >&2
    exit 1
}
cmake --build "$work/build-serialport" --parallel "$(nproc)" >"$work/build-serialport.log" 2>&1 || {
    tail -n 40 "$work/build-serialport.log" >&2
    exit 1
}
cmake --install "$work/build-serialport" >"$work/install-serialport.log" 2>&1

echo "$(( $(date +%s) - start )) s" >"$prefix/.complete"
echo "Qt $qt_version for Windows built in $(cat "$prefix/.complete") into $prefix" >&2
echo "$prefix"
