# What a host installs against: the shared library with its development
# link, the public header under include/morvavid/, a pkg-config file and a
# CMake package (find_package(morvavid) gives morvavid::morvavid). Every
# installed file finds the others relative to itself, so the tree may be
# moved or installed with --prefix.

include(CMakePackageConfigHelpers)

install(TARGETS morvavid EXPORT morvavidTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${MORVA_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/morvavid)

set(MORVA_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/morvavid)
install(EXPORT morvavidTargets FILE morvavidConfig.cmake NAMESPACE morvavid::
  DESTINATION ${MORVA_CMAKE_PACKAGE_DIR})
# Tweak releases are compatible; any other difference is refused, as the
# factory refuses such hosts.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/morvavidConfigVersion.cmake COMPATIBILITY ExactVersion)
install(FILES ${PROJECT_BINARY_DIR}/morvavidConfigVersion.cmake DESTINATION ${MORVA_CMAKE_PACKAGE_DIR})

file(RELATIVE_PATH MORVA_PKGCONFIG_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" MORVA_PKGCONFIG_TO_PREFIX ${MORVA_PKGCONFIG_TO_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/morvavid.pc.in ${PROJECT_BINARY_DIR}/morvavid.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/morvavid.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
