# Cross-builds cartlog and its tests for macOS on Apple's own processors
# (arm64), with Zig's clang from the npm registry; tools/macos-build.sh
# fetches it and runs:
#   cmake -S . -B build-macos-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-macos.cmake
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(CARTLOG_MACOS_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/zig-macos.cmake)
