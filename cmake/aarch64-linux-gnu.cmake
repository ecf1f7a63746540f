# Cross-builds cartlog for 64-bit ARM Linux (Raspberry Pi OS arm64) with
# Debian's cross compiler:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Tests then run under qemu-aarch64, which CTest starts as the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CARTLOG_TRIPLET aarch64-linux-gnu)
set(CARTLOG_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
