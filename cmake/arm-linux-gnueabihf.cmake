# Cross-builds cartlog for 32-bit ARM Linux with hardware floating point,
# Debian's armhf, ARMv7 and later (Raspberry Pi 2 and later on 32-bit
# Raspberry Pi OS), with Debian's cross compiler:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
# Tests then run under qemu-arm as the Cortex-A7 of the Pi 2, the oldest
# CPU that the build is for, which CTest starts as the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CARTLOG_TRIPLET arm-linux-gnueabihf)
set(CARTLOG_DEB_ARCH armhf)
set(CARTLOG_QEMU_CPU cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
# GCC notes that it passes some arguments differently since GCC 7.1, which
# matters only to objects built by an older GCC: there are none here.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
