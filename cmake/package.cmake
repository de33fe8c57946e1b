# The release package of the Windows build, made by the target velmora_package
# (scripts/package.sh runs it): Velmora-<version>-win32.zip, or
# Velmora-<version>-win32-public-defaults.zip while one of the three build settings holds its
# public default. It holds the installed tree (cmake/install.cmake) with the DLL and the tool
# stripped of debug symbols (which go into its symbols/ folder), a readme, the example
# client's sources, Velmora's licence and the notices of the runtimes linked in.
# The version is the project's, the one the version resources carry.
if(NOT WIN32)
  return()
endif()

set(VELMORA_PACKAGE_NAME Velmora-${PROJECT_VERSION}-win32)
if(VELMORA_PUBLIC_DEFAULTS)
  string(APPEND VELMORA_PACKAGE_NAME -public-defaults)
endif()

# Licences of what is linked in statically: libgcc and libstdc++ (GCC), the mingw-w64 C
# runtime start-up code and winpthreads, from the copyright files of the Debian packages that
# hold them (cmake/package-notices.cmake takes the texts that apply).
set(VELMORA_LICENSE_GCC /usr/share/doc/gcc-mingw-w64-i686-posix/copyright CACHE FILEPATH
    "Copyright file of the GCC runtime libraries (libgcc, libstdc++) of the mingw-w64 compiler")
set(VELMORA_LICENSE_GPL3 /usr/share/common-licenses/GPL-3 CACHE FILEPATH
    "Text of the GNU GPL version 3, which the GCC runtime licence refers to")
set(VELMORA_LICENSE_MINGW /usr/share/doc/mingw-w64-i686-dev/copyright CACHE FILEPATH
    "Copyright file of the mingw-w64 runtime and winpthreads")

string(REPLACE ";" "," _velmora_public_defaults "${VELMORA_PUBLIC_DEFAULTS}")

find_program(VELMORA_STRINGS NAMES ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-strings strings)

add_custom_target(velmora_package
  COMMAND ${CMAKE_COMMAND}
          -DBUILD_DIR=${PROJECT_BINARY_DIR}
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DNAME=${VELMORA_PACKAGE_NAME}
          -DVERSION=${PROJECT_VERSION}
          -DBUILD_NUMBER=${VELMORA_BUILD_NUMBER}
          "-DPDB=$<$<BOOL:${VELMORA_PDB}>:$<TARGET_FILE_DIR:velmora>/Velmora.pdb>"
          "-DPUBLIC_DEFAULTS=${_velmora_public_defaults}"
          -DOUT_DIR=${PROJECT_BINARY_DIR}/release
          -DOBJCOPY=${CMAKE_OBJCOPY}
          -DOBJDUMP=${CMAKE_OBJDUMP}
          -DSTRIP=${CMAKE_STRIP}
          -DSTRINGS=${VELMORA_STRINGS}
          -DLICENSE_GCC=${VELMORA_LICENSE_GCC}
          -DLICENSE_GPL3=${VELMORA_LICENSE_GPL3}
          -DLICENSE_MINGW=${VELMORA_LICENSE_MINGW}
          -P ${PROJECT_SOURCE_DIR}/cmake/package-win32.cmake
  DEPENDS velmora velmora_tool velmora_msvc_import_lib
  COMMENT "Making ${VELMORA_PACKAGE_NAME}.zip"
  VERBATIM)
