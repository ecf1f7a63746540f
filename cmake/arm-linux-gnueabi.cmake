# Cross-builds cartlog for 32-bit ARM Linux at ARMv5TE, which every ARM of
# a Raspberry Pi runs: the ARMv6 of the Pi 1, Zero and Zero W, which
# Debian's armhf (ARMv7, Thumb-2) does not, and every later one.  With
# Debian's armel cross compiler, whose start files and C library are
# ARMv5TE too:
#   cmake -S . -B build-armv6 -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake
# Tests then run under qemu-arm as the ARM1176 of the Pi Zero and Pi 1.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CARTLOG_TRIPLET arm-linux-gnueabi)
# Only the static archive is made: its binary carries its own C library,
# so that the float ABI of the system's does not matter.
set(CARTLOG_ARCHIVE_NAME armv6)
set(CARTLOG_QEMU_CPU arm1176)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
# GCC notes that it passes some arguments differently since GCC 7.1, which
# matters only to objects built by an older GCC: there are none here.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
