#!/usr/bin/env bash
# The start-up benchmark for the Windows program under Wine: the program, the
# controls window (a window of its size with a combo box, a push button and a
# 9 x 2 table) and a bare Qt window, all cross-built with the Qt of
# scripts/windows-qt.sh and the same compiler flags, each started through Wine
# on a private Xvfb until its window maps (build/bench/bench_startup does the
# timing). COM1 is COM150,
# which Wine's registry leads to a link the benchmark points at its
# pseudo-terminal (Wine keeps com1 to com4 for the system's own ports), or
# COM200, which no device answers.
#
# Usage: bash bench/startup-wine.sh [--pairs N]
# Needs the native build's bench_startup, Wine, Xvfb and mingw-w64; the Qt
# cross-build takes hours the first time (then it is cached).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"

qt="$(bash scripts/windows-qt.sh | tail -n 1)"
build="$repo/build-windows-startup"
triplet=x86_64-w64-mingw32

cmake --preset default >/dev/null
cmake --build --preset default --target bench_startup >/dev/null

mkdir -p "$build/bare"
"$qt/bin/qt-cmake" -S "$repo" -B "$build" -G Ninja \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-shared.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release -DVELMORA_PROGRAM_ONLY=ON >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
cmake --build "$build" --target velmora-downloader >/dev/null

# The program's Release flags and Qt definitions, as its build gives them.
reference() {
    $triplet-g++-posix -O3 -DNDEBUG -std=c++20 -DMINGW_HAS_SECURE_API=1 -DQT_CORE_LIB -DQT_GUI_LIB \
        -DQT_NEEDS_QMAIN -DQT_NO_DEBUG -DQT_WIDGETS_LIB -DUNICODE -DWIN32 -DWIN64 -D_ENABLE_EXTENDED_ALIGNED_STORAGE \
        -D_UNICODE -D_WIN64 -isystem "$qt/include" -isystem "$qt/include/QtCore" -isystem "$qt/include/QtGui" \
        -isystem "$qt/include/QtWidgets" -isystem "$qt/mkspecs/win32-g++" "bench/$1.cpp" -mwindows \
        -L"$qt/lib" -lmingw32 -lQt6EntryPoint -lQt6Widgets -lQt6Gui -lQt6Core -lshell32 \
        -o "$build/bare/bench_$1.exe" 2>"$build/bare/$1.log"
}
reference bare_window
reference controls_window

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || DISPLAY= wineboot -i >/dev/null 2>&1
# Every program finds Qt, its plugins and the compiler's runtime in the same
# places, since each starts from a folder of its own.
runtime="$(dirname "$($triplet-g++-posix -print-file-name=libstdc++-6.dll)")"
winepath_of() { echo "Z:${1//\//\\}"; }
export WINEPATH="$(winepath_of "$qt/bin");$(winepath_of "$runtime");$(winepath_of /usr/$triplet/lib)"
export QT_PLUGIN_PATH="Z:$qt/plugins"

meter="$build/meter"
DISPLAY= wine reg add 'HKLM\Software\Wine\Ports' /v COM150 /t REG_SZ /d "$meter" /f >/dev/null 2>&1
ln -sfn "$meter" "$WINEPREFIX/dosdevices/com150"
# The next server starts on the benchmark's display; it stays between the
# starts, which follow one another within its three seconds of grace.
wineserver -k || true
build/bench/bench_startup "$@" --program "$build/app/velmora-downloader.exe" \
    --bare "$build/bare/bench_bare_window.exe" --controls "$build/bare/bench_controls_window.exe" \
    --launcher "$(command -v wine)" \
    --open-device '\\.\COM150' --open-link "$meter" --missing-device '\\.\COM200'
