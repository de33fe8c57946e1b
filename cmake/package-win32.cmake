# Makes the release package (cmake -P; the target velmora_package passes the variables):
#   OUT_DIR/NAME.zip holding the folder NAME/ with
#     bin/Velmora.dll, bin/velmora.exe (both stripped)
#     symbols/Velmora.dll.debug (DWARF, for crash analysis), symbols/Velmora.pdb (VELMORA_PDB)
#     lib/Velmora.lib, lib/libVelmora.dll.a, lib/Velmora.def, lib/cmake/Velmora/, lib/pkgconfig/
#     include/velmora/velmora.h and version.h, examples/client/, examples/sample.xml
#     README.txt, LICENSE.txt, licenses/ (cmake/package-notices.cmake)
cmake_minimum_required(VERSION 3.25)
foreach(var BUILD_DIR SOURCE_DIR NAME VERSION BUILD_NUMBER OUT_DIR OBJCOPY OBJDUMP STRIP STRINGS
            LICENSE_GCC LICENSE_GPL3 LICENSE_MINGW)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "package-win32.cmake: ${var} is not set")
  endif()
endforeach()
string(REPLACE "," ";" PUBLIC_DEFAULTS "${PUBLIC_DEFAULTS}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${line}")
  endif()
endfunction()

set(top ${OUT_DIR}/${NAME})
# An earlier package of the other name (public defaults or not) goes too, so the folder holds
# the one package just made.
file(GLOB old_packages ${OUT_DIR}/Velmora-*-win32*)
file(REMOVE_RECURSE ${old_packages} ${OUT_DIR}/symbols)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${top})

# The version resource must name the package's version.
execute_process(COMMAND ${STRINGS} -el ${top}/bin/Velmora.dll OUTPUT_VARIABLE texts RESULT_VARIABLE rc)
string(REGEX MATCH "FileVersion\n([^\n]*)\n" _ "${texts}")
set(file_version "${CMAKE_MATCH_1}")
string(REGEX MATCH "ProductVersion\n([^\n]*)\n" _ "${texts}")
if(NOT rc EQUAL 0 OR NOT file_version STREQUAL VERSION OR NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "Velmora.dll says FileVersion \"${file_version}\", ProductVersion "
                      "\"${CMAKE_MATCH_1}\"; the package is ${VERSION}")
endif()

# The image base, which turns an offset Velmora.dll+RVA into an address of the symbols.
execute_process(COMMAND ${OBJDUMP} -p ${top}/bin/Velmora.dll OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT headers MATCHES "ImageBase[ \t]+([0-9a-fA-F]+)")
  message(FATAL_ERROR "no ImageBase in the headers of Velmora.dll")
endif()
set(IMAGE_BASE 0x${CMAKE_MATCH_1})

# Debug symbols: the DLL's into the package's symbols/, the tool's (about 20 MB, for the
# maintainers' own crashes) beside the package in OUT_DIR/symbols. The programs are stripped
# and name their symbols file (.gnu_debuglink), which gdb and llvm-symbolizer follow.
file(MAKE_DIRECTORY ${top}/symbols ${OUT_DIR}/symbols)
foreach(program Velmora.dll velmora.exe)
  if(program STREQUAL Velmora.dll)
    set(debug ${top}/symbols/${program}.debug)
  else()
    set(debug ${OUT_DIR}/symbols/${program}.debug)
  endif()
  run(${OBJCOPY} --only-keep-debug ${program} ${debug} WORKING_DIRECTORY ${top}/bin)
  run(${STRIP} --strip-all ${program} WORKING_DIRECTORY ${top}/bin)
  run(${OBJCOPY} --add-gnu-debuglink=${debug} ${program} WORKING_DIRECTORY ${top}/bin)
endforeach()

# The PDB of an lld-linked DLL (VELMORA_PDB): function names for Visual Studio and WinDbg. The
# DLL's debug directory names it and carries its signature, which stripping keeps.
if(PDB)
  configure_file(${PDB} ${top}/symbols/Velmora.pdb COPYONLY)
  set(PDB_TEXT "  symbols/Velmora.pdb        the same for Visual Studio and WinDbg: function names, no source lines
")
else()
  set(PDB_TEXT "")
endif()

set(NOTICES_DIR ${top}/licenses)
include(${CMAKE_CURRENT_LIST_DIR}/package-notices.cmake)

# What README.txt says of the build settings.
set(defaults_all VELMORA_DOCUMENT_PASSWORD VELMORA_CIPHER_DEFAULT_PASSWORD VELMORA_WATERMARK_KEY)
set(SETTINGS_TEXT "")
foreach(setting IN LISTS defaults_all)
  if(setting IN_LIST PUBLIC_DEFAULTS)
    string(APPEND SETTINGS_TEXT "  ${setting}: THE PUBLIC DEFAULT\n")
  else()
    string(APPEND SETTINGS_TEXT "  ${setting}: this site's own\n")
  endif()
endforeach()
if(PUBLIC_DEFAULTS)
  set(SETTINGS_SUMMARY "This package holds public defaults, which anyone can read in Velmora's sources and
documentation: an \".xmb\" document it writes can be decrypted by anyone, and a watermark made
under the public key proves nothing. It is for trying Velmora out. Make the package that is
shipped with the site's own settings (scripts/package.sh --document-password ...
--watermark-key ...; its name then has no \"-public-defaults\").")
else()
  set(SETTINGS_SUMMARY "This package was built with the site's own settings: none of them is a public default.
Keep the same settings for every later release, or the documents in the field stop matching
(docs/client-guide.md, \"Build settings\").")
endif()
file(SIZE ${top}/bin/Velmora.dll DLL_SIZE)
math(EXPR DLL_KB "(${DLL_SIZE} + 512) / 1024")
# README.txt with Windows line ends throughout, also in the texts set above.
file(READ ${SOURCE_DIR}/cmake/package-readme.txt.in readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${top}/README.txt "${readme}")
file(COPY ${SOURCE_DIR}/examples/client/ DESTINATION ${top}/examples/client)
file(COPY ${SOURCE_DIR}/examples/sample.xml DESTINATION ${top}/examples)
foreach(doc docs/client-guide.md CHANGELOG.md)
  if(EXISTS ${SOURCE_DIR}/${doc})
    get_filename_component(dir ${top}/${doc} DIRECTORY)
    file(COPY ${SOURCE_DIR}/${doc} DESTINATION ${dir})
  endif()
endforeach()

run(${CMAKE_COMMAND} -E tar cf ${NAME}.zip --format=zip ${NAME} WORKING_DIRECTORY ${OUT_DIR})
file(SIZE ${top}/bin/Velmora.dll dll_size)
file(SIZE ${top}/symbols/Velmora.dll.debug debug_size)
file(SIZE ${OUT_DIR}/${NAME}.zip zip_size)
message(STATUS "${OUT_DIR}/${NAME}.zip: ${zip_size} bytes")
message(STATUS "  Velmora.dll ${dll_size} bytes stripped, symbols/Velmora.dll.debug ${debug_size} bytes")
if(PUBLIC_DEFAULTS)
  string(REPLACE ";" ", " list "${PUBLIC_DEFAULTS}")
  message(STATUS "  public defaults inside: ${list}")
endif()
