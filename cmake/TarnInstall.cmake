# Install rules: the interpreter and tarn-trace, their manual pages, the documentation with the
# worked examples, the editor files, and the integer library as a CMake package, so that another
# project can
#   find_package(tarn 1.0 REQUIRED)
#   target_link_libraries(app PRIVATE tarn::bigint)
# and write #include "bigint/int.h".
include(CMakePackageConfigHelpers)

set(TARN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/tarn)

if(TARGET tarn)
  install(TARGETS tarn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET tarn-trace)
  install(TARGETS tarn-trace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET tarn-lsp)
  install(TARGETS tarn-lsp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/tarn.1 ${PROJECT_SOURCE_DIR}/docs/tarn-trace.1
              ${PROJECT_SOURCE_DIR}/docs/tarn-lsp.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/docs/language.md ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The language guide's worked programs and the showcase programs share one folder, so the
# guide's links to examples/<name>.tn hold in the installed tree as well.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
if(EXISTS ${PROJECT_SOURCE_DIR}/examples)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarn/editors)

# The library's public header int.h and every header of the library that it includes, directly
# or not; the other headers are internal. The list is read from the #include lines, and CMake
# configures again when one of these headers changes, so the installed set follows the code.
function(tarn_public_headers result)
  set(pending int.h)
  set(found "")
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST found)
      continue()
    endif()
    list(APPEND found ${header})
    set(path ${PROJECT_SOURCE_DIR}/src/bigint/${header})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"bigint/[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE ".*\"bigint/([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND pending ${included})
    endforeach()
  endwhile()
  list(TRANSFORM found PREPEND ${PROJECT_SOURCE_DIR}/src/bigint/)
  set(${result} ${found} PARENT_SCOPE)
endfunction()
tarn_public_headers(tarn_bigint_headers)
install(FILES ${tarn_bigint_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarn/bigint)

# Exported as tarn::bigint, the name the build tree's alias already gives it. Its interface
# carries what it was built with (the TARN_INTERNAL_CHECKS definition, sanitizer flags), so a
# consumer compiles the header the way the library was compiled.
set_target_properties(tarn_bigint PROPERTIES EXPORT_NAME bigint)
install(TARGETS tarn_bigint EXPORT tarnTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT tarnTargets NAMESPACE tarn:: DESTINATION ${TARN_INSTALL_CMAKEDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tarnConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/tarnConfig.cmake
                              INSTALL_DESTINATION ${TARN_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tarnConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tarnConfig.cmake ${PROJECT_BINARY_DIR}/tarnConfigVersion.cmake
        DESTINATION ${TARN_INSTALL_CMAKEDIR})
