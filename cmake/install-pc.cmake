# Writes the native velmora.pc at install time (cmake/install.cmake runs it): its prefix is the
# absolute prefix being installed into, its folders those of GNUInstallDirs below it.
set(VELMORA_PC_LIBNAME velmora)
set(VELMORA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CMAKE_PROJECT_VERSION "${VELMORA_PC_VERSION}")
foreach(dir LIBDIR INCLUDEDIR)
  set(value "${VELMORA_PC_${dir}_REL}")
  if(NOT IS_ABSOLUTE "${value}")
    set(value "\${prefix}/${value}")
  endif()
  set(VELMORA_PC_${dir} "${value}")
endforeach()
configure_file("${VELMORA_PC_TEMPLATE}" "${VELMORA_PC_OUTPUT}" @ONLY)
