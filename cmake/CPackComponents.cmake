# Read by cpack for each package.  The Debian package installs under /usr
# and has its own copyright and changelog files; the archives unpack into a
# folder of their own and carry the README and the LICENSE instead.
list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build)
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${build};cartlog;tool;/" "${build};cartlog;debian;/")
else()
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${build};cartlog;tool;/" "${build};cartlog;notes;/")
endif()
