# What gets installed, and the packages made from it with CPack:
#   cpack -G DEB   the Debian package (from a normal build)
#   cpack -G TGZ   the Linux archive (from a build with -DCARTLOG_STATIC=ON)
#   cpack -G ZIP   the Windows archive (from the mingw-w64 build)
# tools/package.sh makes all three from one commit.  With SOURCE_DATE_EPOCH
# set, the same commit gives the same bytes in whatever folder it is built.

set(CARTLOG_MAINTAINER "cartlog developers <cartlog@localhost>" CACHE STRING
  "Name <address> of whoever builds the packages, for the Debian package")

include(GNUInstallDirs)
set(cartlog_gen ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${cartlog_gen})
# The manual page with the version of project() in its footer.
set(cartlog_page ${CMAKE_CURRENT_BINARY_DIR}/cartlog.1)
configure_file(doc/cartlog.1.in ${cartlog_page} @ONLY)

# Components: the tool with its manual page, the Debian package's own
# documentation, and the README and LICENSE that the archives and a plain
# `cmake --install` carry.  The Debian files go only into the package.
if(WIN32)
  # Unpacked by hand on Windows: everything at the top, text in CR LF.
  find_program(CARTLOG_GROFF groff REQUIRED)
  add_custom_command(OUTPUT ${cartlog_gen}/cartlog.txt
    COMMAND ${CARTLOG_GROFF} -man -Tascii -P-cbou ${cartlog_page} > ${cartlog_gen}/cartlog.lf
    COMMAND ${CMAKE_COMMAND} -DIN=${cartlog_gen}/cartlog.lf -DOUT=${cartlog_gen}/cartlog.txt
      -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${cartlog_page} cmake/crlf.cmake
    VERBATIM)
  foreach(f README.md LICENSE)
    get_filename_component(stem ${f} NAME_WE)
    add_custom_command(OUTPUT ${cartlog_gen}/${stem}.txt
      COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${f} -DOUT=${cartlog_gen}/${stem}.txt
        -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
      DEPENDS ${f} cmake/crlf.cmake
      VERBATIM)
  endforeach()
  add_custom_target(cartlog_docs ALL DEPENDS
    ${cartlog_gen}/cartlog.txt ${cartlog_gen}/README.txt ${cartlog_gen}/LICENSE.txt)
  install(TARGETS cartlog RUNTIME DESTINATION . COMPONENT tool)
  install(FILES ${cartlog_gen}/cartlog.txt DESTINATION . COMPONENT tool)
  install(FILES ${cartlog_gen}/README.txt ${cartlog_gen}/LICENSE.txt
    DESTINATION . COMPONENT notes)
else()
  # Before anything is installed, the directories that the install makes,
  # for the uninstall; a component of its own, which no package holds.
  install(CODE "set(CARTLOG_INSTALL_DIRS \"${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_MANDIR}/man1;${CMAKE_INSTALL_DOCDIR}\")
      set(CARTLOG_DIRS_RECORD \"${CMAKE_BINARY_DIR}/install_directories.txt\")
      set(CARTLOG_FILES_RECORD \"${CMAKE_BINARY_DIR}/install_manifest.txt\")
      include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDirectories.cmake\")" COMPONENT directories)
  string(TIMESTAMP CARTLOG_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(READ LICENSE license)
  string(REGEX REPLACE "\n+$" "" license "${license}")
  string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
  string(REGEX REPLACE "\n" "\n " license "${license}")
  set(CARTLOG_LICENSE_TEXT " ${license}")
  configure_file(cmake/debian/copyright.in ${cartlog_gen}/copyright @ONLY)
  configure_file(cmake/debian/changelog.in ${cartlog_gen}/changelog @ONLY)
  # Compressed when installed, so that only installing and packaging need
  # gzip; each just before the install of its file.
  install(CODE "execute_process(COMMAND \${CMAKE_COMMAND} \"-DIN=${cartlog_page}\"
      \"-DOUT=${cartlog_gen}/cartlog.1.gz\" -P \"${PROJECT_SOURCE_DIR}/cmake/gzip.cmake\"
      COMMAND_ERROR_IS_FATAL ANY)" COMPONENT tool)
  install(CODE "execute_process(COMMAND \${CMAKE_COMMAND} \"-DIN=${cartlog_gen}/changelog\"
      \"-DOUT=${cartlog_gen}/changelog.gz\" -P \"${PROJECT_SOURCE_DIR}/cmake/gzip.cmake\"
      COMMAND_ERROR_IS_FATAL ANY)" COMPONENT debian EXCLUDE_FROM_ALL)
  install(TARGETS cartlog RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  install(FILES ${cartlog_gen}/cartlog.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
  install(FILES ${cartlog_gen}/copyright ${cartlog_gen}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT notes)
endif()

set(CPACK_PACKAGE_NAME cartlog)
set(CPACK_PACKAGE_VENDOR "the cartlog developers")
set(CPACK_PACKAGE_CONTACT "${CARTLOG_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list, check and split NES cartridge images")
# Debian's extended description: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
"cartlog prints a table of .NES cartridge images: mapper, mirroring,
battery, trainer, ROM and VROM sizes.  On request it checks each file's
length against its header, finds 32 kB images whose two ROM banks largely
repeat and writes a one-bank cut copy of them, writes copies of the
headers, and splits images into the PASOFAMI .prm, .prg and .chr files.")
# Which machines each ARM package is for, in its description; the armhf one
# also refuses to install on an ARMv6, which Debian's armhf cannot serve.
if(CARTLOG_DEB_ARCH STREQUAL "arm64")
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

This build is for 64-bit ARM: the Raspberry Pi 3, 4 and 5 and the Zero 2 W
on 64-bit Raspberry Pi OS.")
elseif(CARTLOG_DEB_ARCH STREQUAL "armhf")
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

This build is for ARMv7 and later: the Raspberry Pi 2, 3, 4 and 5 and the
Zero 2 W on 32-bit Raspberry Pi OS.  It does not run on the ARMv6 of the
Pi 1, Zero and Zero W, and stops before installing there; the armv6
archive serves them.")
  configure_file(cmake/debian/preinst-armhf.in ${cartlog_gen}/preinst @ONLY)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${cartlog_gen}/preinst)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Modes that do not depend on the builder's umask, in the files packed and
# in the Debian package's control files.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageModes.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(WIN32)
  set(CPACK_SYSTEM_NAME win64)
elseif(CMAKE_CROSSCOMPILING AND CARTLOG_ARCHIVE_NAME)
  # The ARM archives, named by Debian's names of their machines, or for
  # ARMv6 by the machines it is for.
  set(CPACK_SYSTEM_NAME Linux-${CARTLOG_ARCHIVE_NAME})
endif()
# Which components each package holds and where, read when cpack runs.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackComponents.cmake)
include(CPack)
