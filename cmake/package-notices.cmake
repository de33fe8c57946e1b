# The licence notices of the release package (included by cmake/package-win32.cmake): Velmora's
# own licence and exactly the notices that the runtime parts linked statically into
# Velmora.dll and velmora.exe require, each naming what of it is inside. The licence texts are
# taken from the copyright files that Debian installs with the compilers' packages, so they are
# those of the parts actually linked. Writes into the folder NOTICES_DIR (the package's licenses/).
foreach(var SOURCE_DIR NOTICES_DIR LICENSE_GCC LICENSE_GPL3 LICENSE_MINGW)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "package-notices.cmake: ${var} is not set")
  endif()
endforeach()
foreach(file LICENSE_GCC LICENSE_GPL3 LICENSE_MINGW)
  if(NOT EXISTS ${${file}})
    message(FATAL_ERROR "licence file ${${file}} (${file}) not found")
  endif()
endforeach()

# The GCC Runtime Library Exception as Debian's copyright file quotes it: from its title to the
# end of its section 2, before the next file's notice (two blank lines).
file(READ ${LICENSE_GCC} gcc_copyright)
string(FIND "${gcc_copyright}" "GCC RUNTIME LIBRARY EXCEPTION" begin)
if(begin EQUAL -1)
  message(FATAL_ERROR "${LICENSE_GCC} does not hold the GCC Runtime Library Exception")
endif()
string(SUBSTRING "${gcc_copyright}" ${begin} -1 exception)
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

# A licence paragraph of a Debian machine-readable copyright file: the "License: NAME" line that
# starts a paragraph (a standalone licence, or the one of a "Files:" paragraph) and its indented
# text, with the " ." lines as blank lines.
file(STRINGS ${LICENSE_MINGW} mingw_lines)
function(debian_license name out)
  set(text "")
  set(inside OFF)
  foreach(line IN LISTS mingw_lines)
    if(inside AND line MATCHES "^ (.*)$")
      set(body "${CMAKE_MATCH_1}")
      if(body STREQUAL ".")
        set(body "")
      endif()
      string(APPEND text "${body}\n")
    elseif(inside AND NOT text STREQUAL "")
      break()
    else()
      # A "License:" line without text (a "Files:" paragraph naming a standalone licence) is
      # passed over.
      if(line STREQUAL "License: ${name}")
        set(inside ON)
      else()
        set(inside OFF)
      endif()
    endif()
  endforeach()
  if(text STREQUAL "")
    message(FATAL_ERROR "no text of licence ${name} in ${LICENSE_MINGW}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
# The first "Copyright:" line of the paragraph whose "Files:" line is files.
function(debian_copyright files out)
  set(found OFF)
  foreach(line IN LISTS mingw_lines)
    if(line STREQUAL "Files: ${files}")
      set(found ON)
    elseif(found AND line MATCHES "^Copyright: (.*)$")
      set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no copyright of ${files} in ${LICENSE_MINGW}")
endfunction()
debian_license(ZPL-2.1 zpl)
debian_license(Lucent lucent)
debian_license(Keith-Marshall keith_marshall)
debian_license(expat expat)
debian_license(BSD-3-clause-Lockless lockless)
debian_copyright("*" mingw_copyright)
debian_copyright("mingw-w64-libraries/winpthreads/*" winpthreads_copyright)
debian_copyright("mingw-w64-crt/gdtoa/*" gdtoa_copyright)

file(REMOVE_RECURSE ${NOTICES_DIR})
configure_file(${LICENSE_GPL3} ${NOTICES_DIR}/GPL-3.txt COPYONLY)

file(WRITE ${NOTICES_DIR}/gcc-runtime.txt
"GCC runtime libraries: libgcc and libstdc++ (GCC 12)
====================================================

Inside Velmora.dll and velmora.exe, linked statically:
  libgcc     64-bit integer division, the stack probe, the constructor lists, the DWARF
             unwinder and emulated thread-local storage (libgcc.a, libgcc_eh.a, crtbegin.o,
             crtend.o)
  libstdc++  operator new and delete, the exception-handling runtime, run-time type
             information and the guards of function-local statics; velmora.exe also holds
             the string, exception and random-number parts it uses

They are licensed under the GNU General Public License version 3 (GPL-3.txt beside this file)
with version 3.1 of the GCC Runtime Library Exception, below. The exception permits
distributing Velmora.dll and velmora.exe, which were compiled by GCC, under terms of Velmora's
own choice (its LICENSE.txt); no source code needs to accompany them.

${exception}
")

file(WRITE ${NOTICES_DIR}/mingw-w64-runtime.txt
"mingw-w64 C runtime
===================

Inside Velmora.dll and velmora.exe, linked statically: the start-up and shut-down code of a
DLL and of a program (dllcrt2.o, crt2.o and libmingw32.a: process and thread attach,
constructors, thread-local storage callbacks, pseudo-relocations), the formatted-output
functions of libmingwex.a (mingw_pformat and its vsnprintf, vsprintf, vfprintf, with the gdtoa
number conversion), strnlen and wcsnlen, and the import stubs and helpers of msvcrt, KERNEL32,
USER32, ADVAPI32 and (velmora.exe only) SHELL32.

The start-up code (mingw-w64-crt/crt/) and the misc/ functions are in the public domain. The
other mingw-w64 runtime files are

  Copyright: ${mingw_copyright}

under the Zope Public License 2.1:

${zpl}
The gdtoa number conversion (mingw-w64-crt/gdtoa/, used by mingw_pformat) is

  Copyright: ${gdtoa_copyright}

${lucent}
mingw_pformat and the mingw_*printf functions are by Keith Marshall:

${keith_marshall}")

file(WRITE ${NOTICES_DIR}/winpthreads.txt
"winpthreads (mingw-w64)
=======================

Inside Velmora.dll and velmora.exe, linked statically: the POSIX threads library under the C++
runtime's mutexes, condition variables and thread-local storage (mutex, condition variable,
read-write lock, spin lock, thread, scheduling and time functions).

  Copyright: ${winpthreads_copyright}

${expat}
Its pthread.h, compiled into the functions above, is

  Copyright: 2010 Lockless Inc.

${lockless}")

configure_file(${SOURCE_DIR}/LICENSE ${NOTICES_DIR}/../LICENSE.txt COPYONLY)
file(WRITE ${NOTICES_DIR}/README.txt
"Licences of Velmora.dll and velmora.exe
=======================================

Velmora itself: LICENSE.txt at the top of the package (MIT).

Each file that ships Velmora.dll (or velmora.exe) ships with it these notices, which the
runtime parts linked into the DLL require, and Velmora's own licence:
  LICENSE.txt                       Velmora, MIT
  licenses/gcc-runtime.txt          libgcc and libstdc++: GPL 3 with the GCC Runtime Library
  licenses/GPL-3.txt                  Exception 3.1 (the exception needs no source code)
  licenses/mingw-w64-runtime.txt    the C runtime start-up and formatted output: public
                                    domain, Zope Public License 2.1, Lucent (gdtoa)
  licenses/winpthreads.txt          POSIX threads: MIT (expat), BSD (Lockless pthread.h)

The client's own documentation, an About box or a licences file installed beside the DLL is a
good place for them.
")
