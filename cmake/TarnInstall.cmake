# Install rules: the programs (tarn, tarn-trace; tarn-lsp, tarn-dap when built), their manual pages,
# the documentation with the worked examples, the editor files, and the integer library with
# its headers, a CMake package and a pkg-config file, so that another project can
#   find_package(tarn 1.0 REQUIRED)
#   target_link_libraries(app PRIVATE tarn::bigint)
# or build with $(pkg-config --cflags --libs tarn), and write #include <tarn/bigint/int.h>.
include(CMakePackageConfigHelpers)

set(TARN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/tarn)

foreach(program tarn tarn-trace tarn-lsp tarn-dap)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  if(EXISTS ${PROJECT_SOURCE_DIR}/docs/${program}.1)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

# In a shared build the programs need every shared library of the tree, not only the integer
# library: all of them are installed (the integer library below, with its package). This runs
# before tests/, bench/ and fuzz/ are added, so only the libraries of src/ are found.
function(tarn_shared_libraries directory result)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  set(found "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" AND NOT target STREQUAL "tarn_bigint")
      list(APPEND found ${target})
    endif()
  endforeach()
  foreach(subdirectory IN LISTS subdirectories)
    tarn_shared_libraries(${subdirectory} more)
    list(APPEND found ${more})
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()
tarn_shared_libraries(${PROJECT_SOURCE_DIR} tarn_program_libraries)
if(tarn_program_libraries)
  install(TARGETS ${tarn_program_libraries} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# The docs keep their links in the installed tree: README.md and the guide land side by side in
# the documentation folder, so the links are rewritten to where their targets are installed.
install(CODE "
  set(TARN_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(TARN_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(TARN_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
  set(TARN_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/TarnInstallDocs.cmake\")")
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
    # The public headers include each other by relative name ("digit.h"), so that they work
    # under include/tarn/bigint as they do in the source tree.
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"/]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" included "${line}")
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
# Position-independent, so that the static library links into a shared library too (its
# thread-local block cache needs it). Without semantic interposition the compiler still inlines
# and calls the library's own functions directly, as it does in a non-PIC build.
set_target_properties(tarn_bigint PROPERTIES EXPORT_NAME bigint POSITION_INDEPENDENT_CODE ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(tarn_bigint PRIVATE -fno-semantic-interposition)
endif()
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

# pkg-config: the same library and definitions as the CMake package. The prefix is found from the
# file's own place, so the installed tree can move. Users compile with -std=c++20 or later.
string(REGEX REPLACE "[^/]+" ".." tarn_pc_up "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
set(tarn_pc_cflags "")
set(tarn_pc_libs "")
if(TARN_INTERNAL_CHECKS)
  string(APPEND tarn_pc_cflags " -DTARN_INTERNAL_CHECKS")
endif()
if(TARN_SANITIZE)
  string(APPEND tarn_pc_cflags " -fsanitize=address,undefined")
  string(APPEND tarn_pc_libs " -fsanitize=address,undefined")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/tarn.pc.in ${PROJECT_BINARY_DIR}/tarn.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tarn.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
