# What the ARM toolchain files share: Debian's cross compiler for
# CARTLOG_TRIPLET, its sysroot, and qemu-user to run what it builds, with
# no binfmt_misc needed or assumed.
set(CMAKE_C_COMPILER ${CARTLOG_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CARTLOG_TRIPLET}-g++)
set(CMAKE_STRIP ${CARTLOG_TRIPLET}-strip CACHE FILEPATH "")
set(CARTLOG_SYSROOT /usr/${CARTLOG_TRIPLET})

set(CMAKE_FIND_ROOT_PATH ${CARTLOG_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The Debian architecture that the packages carry, and the name of the
# archive's kind: the Debian one unless the toolchain names another.
if(CARTLOG_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CARTLOG_DEB_ARCH})
endif()
if(NOT CARTLOG_ARCHIVE_NAME)
  set(CARTLOG_ARCHIVE_NAME ${CARTLOG_DEB_ARCH})
endif()

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  find_program(CARTLOG_QEMU qemu-aarch64)
else()
  find_program(CARTLOG_QEMU qemu-arm)
endif()
# The sysroot's own libraries first: where Debian's multiarch has put the
# same machine's C library under /lib too (for dpkg-shlibdeps), the loader
# would otherwise mix the two by the host's ld.so.cache.
# A toolchain may name the CPU that its code is for (CARTLOG_QEMU_CPU), which
# the emulator then is; qemu's own default runs any code of its kind.
if(CARTLOG_QEMU_CPU)
  set(cartlog_qemu_cpu -cpu ${CARTLOG_QEMU_CPU})
endif()
if(CARTLOG_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CARTLOG_QEMU} ${cartlog_qemu_cpu} -L ${CARTLOG_SYSROOT}
    -E LD_LIBRARY_PATH=${CARTLOG_SYSROOT}/lib)
endif()
