# Velmora.lib: the import library of Velmora.dll for MSVC's linker, made from the export
# table (module/velmora.def) by llvm-dlltool, so no Windows tools are needed. The names are
# cdecl, so the library's symbols are _Name and __imp__Name and the DLL is asked for the
# undecorated Name, as the .def gives it.
#
# Adds the target velmora_msvc_import_lib, whose property VELMORA_FILE is the library's path.
option(VELMORA_MSVC_IMPORT_LIB "Make Velmora.lib, the import library for MSVC (needs llvm-dlltool)" ON)
if(NOT VELMORA_MSVC_IMPORT_LIB)
  return()
endif()

find_program(VELMORA_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-15 llvm-dlltool-16
             DOC "llvm-dlltool, which makes Velmora.lib")
if(NOT VELMORA_DLLTOOL)
  message(FATAL_ERROR "llvm-dlltool not found: install it (scripts/install-deps.sh installs llvm) "
                      "or configure with -DVELMORA_MSVC_IMPORT_LIB=OFF")
endif()

set(_lib ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/Velmora.lib)
add_custom_command(OUTPUT ${_lib}
  COMMAND ${VELMORA_DLLTOOL} -m i386 -d ${PROJECT_SOURCE_DIR}/module/velmora.def
          -l ${_lib}
  DEPENDS ${PROJECT_SOURCE_DIR}/module/velmora.def
  COMMENT "Making Velmora.lib, the MSVC import library, from module/velmora.def"
  VERBATIM)
add_custom_target(velmora_msvc_import_lib ALL DEPENDS ${_lib})
set_target_properties(velmora_msvc_import_lib PROPERTIES VELMORA_FILE ${_lib})
