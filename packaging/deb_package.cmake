# The Debian package of the game (`cpack -G DEB` in a build folder): program, content, desktop entry,
# icon and AppStream metadata under /usr.
set(CPACK_PACKAGE_NAME offroad)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick one of 25 vehicles and drive a hundred levels of hills, dunes, canyons and mud, reaching every\n"
    "checkpoint before the time runs out; the ground keeps the ruts and puddles the wheels leave.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Offroad developers <offroad@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The interface's faces are part of the content; a GL ES driver draws the window (not needed by
# headless runs).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libegl-mesa0, libgl1-mesa-dri")

if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps asks the host's package database, which knows no arm64 library: the libraries'
  # own shlibs files, kept from the sysroot's packages, give the same answer.
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  else()
    message(FATAL_ERROR "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_OFFROAD_READELF "${CMAKE_READELF}")
  set(CPACK_OFFROAD_PROGRAM "${CMAKE_BINARY_DIR}/offroad")
  set(CPACK_OFFROAD_SHLIBS "${OFFROAD_SYSROOT}/.shlibs")
  set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/deb_shlibs.cmake")
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
