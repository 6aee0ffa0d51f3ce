# Cross-building the Qt-free core for 64-bit Windows with Debian's mingw-w64:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVELMORA_CORE_ONLY=ON
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-shared.cmake)

# The C++ runtime and winpthread are linked in, so an .exe runs under Wine or
# on a bare Windows machine without any DLL copied beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest runs the checks under Wine in the project's own prefix, without the
# capabilities of root (scripts/wine-run.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
