# Writes velmora/version.h into OUT_DIR from the project version of CMakeLists.txt, for tools
# that use the public headers without configuring the project (scripts/check-header.sh):
#   cmake -DOUT_DIR=DIR -P cmake/version-header.cmake
if(NOT OUT_DIR)
  message(FATAL_ERROR "version-header.cmake: OUT_DIR is not set")
endif()
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
file(STRINGS "${source_dir}/CMakeLists.txt" line REGEX "^project\\(Velmora VERSION ")
if(NOT line MATCHES "VERSION ([0-9]+)\\.([0-9]+)\\.([0-9]+)")
  message(FATAL_ERROR "no project(Velmora VERSION MAJOR.MINOR.PATCH) in ${source_dir}/CMakeLists.txt")
endif()
set(PROJECT_VERSION_MAJOR ${CMAKE_MATCH_1})
set(PROJECT_VERSION_MINOR ${CMAKE_MATCH_2})
set(PROJECT_VERSION_PATCH ${CMAKE_MATCH_3})
configure_file("${source_dir}/cmake/version.h.in" "${OUT_DIR}/velmora/version.h" @ONLY)
