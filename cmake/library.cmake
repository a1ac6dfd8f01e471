# All of the library's code, as a static library that the tests link so
# that internals can be tested directly. The shared library adds only the
# load-time entry and the exported factory (engine/export/).
morva_glob_sources(MORVA_SOURCES platform kit core engine)
list(FILTER MORVA_SOURCES EXCLUDE REGEX "/engine/export/")

add_library(morvavid_static STATIC ${MORVA_SOURCES})
target_include_directories(morvavid_static PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(morvavid_static PUBLIC
  PkgConfig::LIBAV PkgConfig::VPX PkgConfig::SDL2 PkgConfig::SHINE Threads::Threads ${CMAKE_DL_LIBS})

file(GLOB MORVA_EXPORT_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/engine/export/*.cpp")
if(MORVA_EXPORT_SOURCES)
  add_library(morvavid SHARED ${MORVA_EXPORT_SOURCES})
  target_link_libraries(morvavid PRIVATE morvavid_static)
  target_link_options(morvavid PRIVATE
    "-Wl,--version-script=${CMAKE_SOURCE_DIR}/engine/export/morvavid.map" -Wl,--no-undefined)
endif()
