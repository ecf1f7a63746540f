# What the macOS toolchain files share: Zig's clang for CARTLOG_MACOS_ARCH,
# which carries Apple's headers and libc++, through the wrappers that
# tools/macos-build.sh puts on the PATH (CARTLOG_MACOS_ARCH-macos-c++ and
# the rest).  What it builds cannot run here.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_C_COMPILER ${CARTLOG_MACOS_ARCH}-macos-cc)
set(CMAKE_CXX_COMPILER ${CARTLOG_MACOS_ARCH}-macos-c++)
find_program(CARTLOG_MACOS_AR ${CARTLOG_MACOS_ARCH}-macos-ar REQUIRED)
find_program(CARTLOG_MACOS_RANLIB ${CARTLOG_MACOS_ARCH}-macos-ranlib REQUIRED)
set(CMAKE_AR ${CARTLOG_MACOS_AR} CACHE FILEPATH "")
set(CMAKE_RANLIB ${CARTLOG_MACOS_RANLIB} CACHE FILEPATH "")
# CMake asks for Apple's install_name_tool on any Darwin target; nothing
# here is installed, so nothing needs it.
find_program(CARTLOG_TRUE true REQUIRED)
set(CMAKE_INSTALL_NAME_TOOL ${CARTLOG_TRUE} CACHE FILEPATH "")
# CMake learns a compiler's pointer size by a link that Zig refuses (it
# passes -Wl,-v); both Mac processors are 64-bit.
set(CMAKE_SIZEOF_VOID_P 8)
