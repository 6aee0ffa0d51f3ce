#!/usr/bin/env bash
# Builds the portable Windows program on Debian 12:
#   dist/velmora-downloader-windows-x64.zip
# one folder holding velmora-downloader.exe and the console program
# velmora-cli.exe, the Qt and mingw-w64 runtime DLLs they load, the published transponder tables, the licence texts and a
# README.txt, and the per-user installer of the same folder:
#   dist/velmora-downloader-VERSION-setup.exe
# Installs what is missing, cross-builds Qt once into a cache
# (scripts/windows-qt.sh), then the program.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"

bash scripts/setup-debian.sh g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 zip python3 dtv-scan-tables nsis

qt="$(bash scripts/windows-qt.sh | tail -n 1)"
toolchain="$repo/cmake/mingw-w64-shared.cmake"
build="$repo/build-windows-package"
name=velmora-downloader
cli=velmora-cli
stage="$build/stage/$name"
zip_file="$repo/dist/$name-windows-x64.zip"
triplet=x86_64-w64-mingw32

mkdir -p "$build"
"$qt/bin/qt-cmake" -S "$repo" -B "$build" -G Ninja \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release -DVELMORA_PROGRAM_ONLY=ON >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
cmake --build "$build" --target "$name" "$cli" --parallel "$(nproc)"

rm -rf "$build/stage"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/licenses"

cp "$build/app/$name.exe" "$stage/"
# The console program needs no DLL beyond the window program's: Qt Core, Qt
# Serial Port, Qt Gui (for the sheet's PDF) and the mingw-w64 runtime.
cp "$build/cli/$cli.exe" "$stage/"
# A console program (subsystem 3), so that Command Prompt waits for it and
# its output and exit code reach the console and scripts.
subsystem="$($triplet-objdump -p "$stage/$cli.exe" | sed -n 's/^Subsystem\s*//p')"
[[ "$subsystem" == *"(Windows CUI)"* ]] || {
    echo "$cli.exe is not a console program" >&2
    exit 1
}
for library in Qt6Core Qt6Gui Qt6Widgets Qt6SerialPort; do
    cp "$qt/bin/$library.dll" "$stage/"
done
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
# The console program draws its PDF sheet on the offscreen platform, with
# no window and no display.
cp "$qt/plugins/platforms/qoffscreen.dll" "$stage/platforms/"
# The native look of Windows 10 and 11; without it Qt falls back to its own.
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
for runtime in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    found="$($triplet-g++-posix -print-file-name="$runtime")"
    [ -f "$found" ] || found="/usr/$triplet/lib/$runtime"
    [ -f "$found" ] || { echo "The mingw-w64 runtime $runtime was not found" >&2; exit 1; }
    cp "$found" "$stage/"
done
find "$stage" -name '*.exe' -o -name '*.dll' | while read -r binary; do
    $triplet-strip --strip-unneeded "$binary"
done

# Every DLL a shipped file loads is either shipped beside it or part of
# Windows itself; anything else would fail on a user's machine.
system_dlls='^(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comdlg32|imm32|winmm|ws2_32|mpr|userenv|version|netapi32|dwmapi|uxtheme|d3d9|d3d11|d3d12|dxgi|dwrite|opengl32|setupapi|shlwapi|wtsapi32|authz|msvcrt|uiautomationcore|cfgmgr32|comctl32|secur32|rpcrt4|dxguid|shcore|api-ms-win-.*|ntdll)\.dll$'
missing=0
while read -r binary; do
    for dll in $($triplet-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p'); do
        lower="$(echo "$dll" | tr 'A-Z' 'a-z')"
        if [ -f "$stage/$dll" ] || echo "$lower" | grep -Eq "$system_dlls"; then
            continue
        fi
        echo "$(basename "$binary") needs $dll, which is neither shipped nor part of Windows" >&2
        missing=1
    done
done < <(find "$stage" -name '*.exe' -o -name '*.dll')
[ "$missing" -eq 0 ] || exit 1

# Licence texts: Qt's own, those of the third-party code Qt bundles into the
# DLLs shipped here (from each one's qt_attribution.json), and the mingw-w64
# runtime's.
qt_sources="$(dirname "$qt")/src"
qtbase="$(ls -d "$qt_sources"/qt6-base-*/ | head -n 1)"
mkdir -p "$stage/licenses/qt" "$stage/licenses/mingw-w64"
for text in LGPL-3.0-only GPL-3.0-only GPL-2.0-only Qt-GPL-exception-1.0 BSD-3-Clause MIT Apache-2.0 BSL-1.0 CC0-1.0; do
    cp "$qtbase/LICENSES/$text.txt" "$stage/licenses/qt/"
done
python3 "$repo/scripts/qt-attributions.py" "$qtbase" "$stage/licenses"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/mingw-w64/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/mingw-w64/mingw-w64-and-winpthreads.txt"

# The published transponder tables, beside the program where it looks for
# them first, with their licence.
cp -r /usr/share/dvb/dvb-s "$stage/dvb-s"
cp /usr/share/doc/dtv-scan-tables/copyright "$stage/licenses/dtv-scan-tables.txt"
cp /usr/share/common-licenses/LGPL-2.1 "$stage/licenses/LGPL-2.1.txt"

sed 's/$/\r/' "$repo/packaging/windows/README.txt" >"$stage/README.txt"

mkdir -p "$(dirname "$zip_file")"
rm -f "$zip_file"
(cd "$build/stage" && zip -r -X -q -9 "$zip_file" "$name")
echo "Wrote $zip_file ($(du -h "$zip_file" | cut -f1))"

# The installer, of the project's version as the build has it.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || { echo "No project version in $build/CMakeCache.txt" >&2; exit 1; }
setup_file="$repo/dist/$name-$version-setup.exe"
# Windows' version resource takes four numbers.
file_version="$version"
while [ "$(echo "$file_version" | tr -cd . | wc -c)" -lt 3 ]; do file_version="$file_version.0"; done
nsis="$build/nsis"
rm -rf "$nsis"
mkdir -p "$nsis"
# The installer lists every file it installs, and the uninstaller removes
# exactly those, deepest folders last and only when empty; NSIS would read
# these characters in a name as its own.
if find "$stage" -name '*[$"`]*' | grep -q .; then
    echo "A file name in $stage holds \$, \" or \`" >&2
    exit 1
fi
windows() { printf '%s' "${1//\//\\}"; }
while read -r folder; do
    relative="${folder#"$stage"}"
    echo "SetOutPath \"\$INSTDIR$(windows "$relative")\""
    find "$folder" -maxdepth 1 -type f | LC_ALL=C sort | sed 's/.*/File "&"/'
done < <(find "$stage" -type d | LC_ALL=C sort) >"$nsis/install-files.nsh"
{
    (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r file; do
        echo "Delete \"\$INSTDIR\\$(windows "${file#./}")\""
    done
    (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r folder; do
        echo "RMDir \"\$INSTDIR\\$(windows "${folder#./}")\""
    done
} >"$nsis/uninstall-files.nsh"
rm -f "$setup_file"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILE_VERSION="$file_version" -DSIZE_KB="$(du -sk "$stage" | cut -f1)" \
    -DICON="$repo/packaging/icons/$name.ico" -DFILES="$nsis/install-files.nsh" \
    -DUNFILES="$nsis/uninstall-files.nsh" -DOUTFILE="$setup_file" \
    "$repo/packaging/windows/installer.nsi" >"$nsis/makensis.log" 2>&1 || {
    cat "$nsis/makensis.log" >&2
    exit 1
}
echo "Wrote $setup_file ($(du -h "$setup_file" | cut -f1))"
