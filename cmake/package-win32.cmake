# Makes the release package (cmake -P; the target velmora_package passes the variables):
#   OUT_DIR/NAME.zip holding the folder NAME/ with
#     bin/Velmora.dll (stripped), bin/Velmora.dll.debug, bin/velmora.exe (stripped)
#     lib/Velmora.lib, lib/libVelmora.dll.a, lib/Velmora.def, lib/cmake/Velmora/, lib/pkgconfig/
#     include/velmora/velmora.h, examples/client/, README.txt, licenses/
foreach(var BUILD_DIR SOURCE_DIR NAME VERSION OUT_DIR OBJCOPY STRIP STRINGS LICENSE_GCC LICENSE_GPL3 LICENSE_MINGW)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "package-win32.cmake: ${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${line}")
  endif()
endfunction()

set(top ${OUT_DIR}/${NAME})
file(REMOVE_RECURSE ${top} ${OUT_DIR}/${NAME}.zip)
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

# Debug symbols to Velmora.dll.debug beside the DLL, which is then stripped and names that
# file (.gnu_debuglink). The tool's symbols stay out of the package, in OUT_DIR/symbols.
file(MAKE_DIRECTORY ${OUT_DIR}/symbols)
foreach(program Velmora.dll velmora.exe)
  if(program STREQUAL Velmora.dll)
    set(debug ${top}/bin/${program}.debug)
  else()
    set(debug ${OUT_DIR}/symbols/${program}.debug)
  endif()
  run(${OBJCOPY} --only-keep-debug ${program} ${debug} WORKING_DIRECTORY ${top}/bin)
  run(${STRIP} --strip-all ${program} WORKING_DIRECTORY ${top}/bin)
  run(${OBJCOPY} --add-gnu-debuglink=${debug} ${program} WORKING_DIRECTORY ${top}/bin)
endforeach()

# The licences. GCC's runtime libraries are GPL 3 with the Runtime Library Exception, which
# Debian's copyright file quotes in full; it is also given on its own.
foreach(file LICENSE_GCC LICENSE_GPL3 LICENSE_MINGW)
  if(NOT EXISTS ${${file}})
    message(FATAL_ERROR "licence file ${${file}} (${file}) not found")
  endif()
endforeach()
file(READ ${LICENSE_GCC} gcc_copyright)
string(FIND "${gcc_copyright}" "GCC RUNTIME LIBRARY EXCEPTION" begin)
if(begin EQUAL -1)
  message(FATAL_ERROR "${LICENSE_GCC} does not hold the GCC Runtime Library Exception")
endif()
string(SUBSTRING "${gcc_copyright}" ${begin} -1 exception)
# It ends with its section 2, before the next file's notice (two blank lines).
string(FIND "${exception}" "No Weakening of GCC Copyleft." end)
set(stop -1)
if(NOT end EQUAL -1)
  string(SUBSTRING "${exception}" ${end} -1 tail)
  string(FIND "${tail}" "\n\n\n" stop)
endif()
if(stop EQUAL -1)
  message(FATAL_ERROR "the end of the GCC Runtime Library Exception was not found in ${LICENSE_GCC}")
endif()
math(EXPR stop "${end} + ${stop}")
string(SUBSTRING "${exception}" 0 ${stop} exception)
file(WRITE ${top}/licenses/gcc-runtime/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt "${exception}\n")
configure_file(${LICENSE_GPL3} ${top}/licenses/gcc-runtime/GPL-3.txt COPYONLY)
configure_file(${LICENSE_GCC} ${top}/licenses/gcc-runtime/copyright.txt COPYONLY)
configure_file(${LICENSE_MINGW} ${top}/licenses/mingw-w64/copyright.txt COPYONLY)

configure_file(${SOURCE_DIR}/cmake/package-readme.txt.in ${top}/README.txt @ONLY NEWLINE_STYLE CRLF)
file(COPY ${SOURCE_DIR}/examples/client/ DESTINATION ${top}/examples/client)
file(COPY ${SOURCE_DIR}/examples/sample.xml DESTINATION ${top}/examples)

run(${CMAKE_COMMAND} -E tar cf ${NAME}.zip --format=zip ${NAME} WORKING_DIRECTORY ${OUT_DIR})
file(SIZE ${top}/bin/Velmora.dll dll_size)
file(SIZE ${top}/bin/Velmora.dll.debug debug_size)
file(SIZE ${OUT_DIR}/${NAME}.zip zip_size)
message(STATUS "${OUT_DIR}/${NAME}.zip: ${zip_size} bytes")
message(STATUS "  Velmora.dll ${dll_size} bytes stripped, Velmora.dll.debug ${debug_size} bytes")
