# Cross-builds cartlog and its tests for macOS on Intel processors
# (x86_64), with Zig's clang from the npm registry; tools/macos-build.sh
# fetches it and runs:
#   cmake -S . -B build-macos-x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-macos.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CARTLOG_MACOS_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/zig-macos.cmake)
