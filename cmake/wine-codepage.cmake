# Windows test programs run under Wine in code page 936, the trading client's own locale.
# Wine takes its ANSI code page from the C library's locale; Debian has no Chinese locale
# until one is built, so the build makes zh_CN.UTF-8 in a folder of its own (localedef,
# from the locale sources of the "locales" package) and runs the program with LOCPATH and
# LANG pointing there, without LC_ALL, in a Wine prefix of its own.
#
#   velmora_add_wine936_test(NAME TARGET): ctest NAME runs the Windows program TARGET once so.
include_guard(GLOBAL)

set(VELMORA_LOCALE_SOURCES /usr/share/i18n/locales/zh_CN)
if(NOT EXISTS ${VELMORA_LOCALE_SOURCES})
  message(FATAL_ERROR "${VELMORA_LOCALE_SOURCES} is missing: scripts/install-deps.sh installs "
                      "the package \"locales\" that the tests in code page 936 need")
endif()
find_program(VELMORA_LOCALEDEF localedef REQUIRED)

set(VELMORA_WINE_LOCALES ${PROJECT_BINARY_DIR}/locales)
set(VELMORA_WINE_LOCALE_STAMP ${VELMORA_WINE_LOCALES}/zh_CN.UTF-8/LC_CTYPE)
add_custom_command(OUTPUT ${VELMORA_WINE_LOCALE_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_WINE_LOCALES}
  COMMAND ${VELMORA_LOCALEDEF} -i zh_CN -f UTF-8 ${VELMORA_WINE_LOCALES}/zh_CN.UTF-8
  COMMENT "Building the zh_CN.UTF-8 locale for Wine in code page 936"
  VERBATIM)
add_custom_target(vm_wine_locale ALL DEPENDS ${VELMORA_WINE_LOCALE_STAMP})

# The folder is named in full: the function runs in its callers' scope, where the variables of
# the first include (include_guard) are not set.
function(velmora_add_wine936_test name target)
  add_test(NAME ${name}
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh --zh-cn-locales ${PROJECT_BINARY_DIR}/locales
            $<TARGET_FILE:${target}> --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  add_dependencies(${target} vm_wine_locale)
endfunction()
