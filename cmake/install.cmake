# Install rules, for the Linux build and the Windows (mingw-w64) build alike:
#   bin/      Velmora.dll (Windows) and the velmora tool
#   lib/      libvelmora.so (Linux); libVelmora.dll.a, Velmora.lib and Velmora.def (Windows);
#             cmake/Velmora/ (find_package(Velmora) gives Velmora::velmora) and pkgconfig/velmora.pc
#   include/  velmora/velmora.h
# Components: Runtime (the library), Development (header, import libraries, .def, packages),
# Tool (velmora).
option(VELMORA_INSTALL "Generate the install rules" ${PROJECT_IS_TOP_LEVEL})
if(NOT VELMORA_INSTALL)
  return()
endif()

include(CMakePackageConfigHelpers)

# Fixed folders, not GNUInstallDirs' lib/<multiarch>: the same layout on both builds, which
# the release package and the relocatable velmora.pc rely on.
set(VELMORA_INSTALL_CMAKEDIR lib/cmake/Velmora)

install(TARGETS velmora EXPORT VelmoraTargets
  RUNTIME DESTINATION bin COMPONENT Runtime
  LIBRARY DESTINATION lib COMPONENT Runtime
  ARCHIVE DESTINATION lib COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/include/velmora/velmora.h
  DESTINATION include/velmora COMPONENT Development)
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/module/velmora.def
    DESTINATION lib RENAME Velmora.def COMPONENT Development)
  if(TARGET velmora_msvc_import_lib)
    get_target_property(_velmora_msvc_lib velmora_msvc_import_lib VELMORA_FILE)
    install(FILES ${_velmora_msvc_lib} DESTINATION lib COMPONENT Development)
  endif()
endif()
if(TARGET velmora_tool)
  install(TARGETS velmora_tool RUNTIME DESTINATION bin COMPONENT Tool)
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

# velmora.pc, relocatable: its prefix is found from where the file lies.
if(WIN32)
  set(VELMORA_PC_LIBNAME Velmora)  # -lVelmora finds libVelmora.dll.a
else()
  set(VELMORA_PC_LIBNAME velmora)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/velmora.pc.in ${PROJECT_BINARY_DIR}/package/velmora.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/velmora.pc
  DESTINATION lib/pkgconfig COMPONENT Development)

include(${PROJECT_SOURCE_DIR}/cmake/package.cmake)
