# Install rules, for the Linux build and the Windows (mingw-w64) build alike, in the folders of
# GNUInstallDirs (CMAKE_INSTALL_BINDIR, _LIBDIR, _INCLUDEDIR; bin, lib and include on Windows):
#   bin/      Velmora.dll (Windows) and the velmora tool
#   lib/      libvelmora.so.1 with its links (Linux); libVelmora.dll.a, Velmora.lib and
#             Velmora.def (Windows); cmake/Velmora/ (find_package(Velmora) gives
#             Velmora::velmora) and pkgconfig/velmora.pc
#   include/  velmora/velmora.h and velmora/version.h
# Components: Runtime (the library), Development (header, import libraries, .def, packages),
# Tool (velmora).
option(VELMORA_INSTALL "Generate the install rules" ${PROJECT_IS_TOP_LEVEL})
if(NOT VELMORA_INSTALL)
  return()
endif()

include(CMakePackageConfigHelpers)

set(VELMORA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velmora)

install(TARGETS velmora EXPORT VelmoraTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/include/velmora/velmora.h
              ${PROJECT_BINARY_DIR}/include/velmora/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velmora COMPONENT Development)
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/module/velmora.def
    DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME Velmora.def COMPONENT Development)
  if(TARGET velmora_msvc_import_lib)
    get_target_property(_velmora_msvc_lib velmora_msvc_import_lib VELMORA_FILE)
    install(FILES ${_velmora_msvc_lib} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  endif()
endif()
if(TARGET velmora_tool)
  install(TARGETS velmora_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tool)
endif()

# The CMake package. Its version file also refuses a consumer of the other pointer size, so
# a 64-bit project does not pick up the 32-bit DLL.
install(EXPORT VelmoraTargets NAMESPACE Velmora:: FILE VelmoraTargets.cmake
  DESTINATION ${VELMORA_INSTALL_CMAKEDIR} COMPONENT Development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VelmoraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/VelmoraConfig.cmake
  INSTALL_DESTINATION ${VELMORA_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/VelmoraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/VelmoraConfig.cmake
              ${PROJECT_BINARY_DIR}/package/VelmoraConfigVersion.cmake
  DESTINATION ${VELMORA_INSTALL_CMAKEDIR} COMPONENT Development)

# velmora.pc. In the Windows kit, a zip unpacked anywhere, it is relocatable: its prefix is
# found from where the file lies. Natively its prefix is the absolute install prefix, which
# distribution packagers expect; it is written at install time, so `cmake --install --prefix`
# gives the prefix it installs into.
if(WIN32)
  set(VELMORA_PC_LIBNAME Velmora)  # -lVelmora finds libVelmora.dll.a
  set(VELMORA_PC_PREFIX "\${pcfiledir}/../..")
  set(VELMORA_PC_LIBDIR "\${prefix}/lib")
  set(VELMORA_PC_INCLUDEDIR "\${prefix}/include")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/velmora.pc.in ${PROJECT_BINARY_DIR}/package/velmora.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/velmora.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
else()
  install(CODE "
    set(VELMORA_PC_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/velmora.pc.in\")
    set(VELMORA_PC_OUTPUT \"${PROJECT_BINARY_DIR}/package/velmora.pc\")
    set(VELMORA_PC_VERSION \"${PROJECT_VERSION}\")
    set(VELMORA_PC_LIBDIR_REL \"${CMAKE_INSTALL_LIBDIR}\")
    set(VELMORA_PC_INCLUDEDIR_REL \"${CMAKE_INSTALL_INCLUDEDIR}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/install-pc.cmake\")" COMPONENT Development)
  install(FILES ${PROJECT_BINARY_DIR}/package/velmora.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/package.cmake)
