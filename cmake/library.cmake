include(GNUInstallDirs)

# All of the library's code, as a static library that the tests link so
# that internals can be tested directly. The shared library adds only the
# load-time entry and the exported factory (engine/export/).
morva_glob_sources(MORVA_SOURCES platform kit core engine)
list(FILTER MORVA_SOURCES EXCLUDE REGEX "/engine/export/")

add_library(morvavid_static STATIC ${MORVA_SOURCES})
target_include_directories(morvavid_static PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvavid_static PUBLIC
  PkgConfig::LIBAV PkgConfig::VPX PkgConfig::SDL2 Threads::Threads ${CMAKE_DL_LIBS})

# The public header in the layout hosts include it from: <morvavid/morvavid.h>.
set(MORVA_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/engine/morvavid.h ${PROJECT_SOURCE_DIR}/engine/morvavid_com.h)
set(MORVA_PUBLIC_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
foreach(header IN LISTS MORVA_PUBLIC_HEADERS)
  get_filename_component(name ${header} NAME)
  configure_file(${header} ${MORVA_PUBLIC_INCLUDE_DIR}/morvavid/${name} COPYONLY)
endforeach()

# libmorvavid.so.2.1.5.19 with the soname libmorvavid.so.2.1.5: the factory
# serves exactly the hosts built for the first three parts of the version.
math(EXPR MORVA_VERSION_NUMBER
  "(${PROJECT_VERSION_MAJOR} << 24) | (${PROJECT_VERSION_MINOR} << 16) | (${PROJECT_VERSION_PATCH} << 8) | ${PROJECT_VERSION_TWEAK}"
  OUTPUT_FORMAT HEXADECIMAL)
file(GLOB MORVA_EXPORT_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/engine/export/*.cpp")
add_library(morvavid SHARED ${MORVA_EXPORT_SOURCES})
add_library(morvavid::morvavid ALIAS morvavid)
target_link_libraries(morvavid PRIVATE morvavid_static)
target_include_directories(morvavid INTERFACE
  $<BUILD_INTERFACE:${MORVA_PUBLIC_INCLUDE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_definitions(morvavid PRIVATE MORVA_PACKAGE_VERSION=${MORVA_VERSION_NUMBER})
target_link_options(morvavid PRIVATE
  "-Wl,--version-script=${PROJECT_SOURCE_DIR}/engine/export/morvavid.map" -Wl,--no-undefined)
set_target_properties(morvavid PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
