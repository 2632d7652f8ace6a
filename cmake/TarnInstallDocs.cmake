# Run at install time (install(CODE) in TarnInstall.cmake): installs README.md and the language
# guide into the documentation folder, side by side, with each relative link pointed at the place
# where its target is installed. A link to something that is not installed (the benchmark and
# fuzzing notes, the sources) keeps its text and loses the link.
# A package that compresses the manual pages after the install names the suffix it adds in
# TARN_MAN_PAGE_SUFFIX, so that the links point at the files the package holds; the licence is
# TARN_LICENSE_DOC in the documentation folder.
#   in: TARN_SOURCE_DIR, TARN_DOCDIR, TARN_MANDIR, TARN_DATADIR, TARN_MAN_PAGE_SUFFIX,
#       TARN_LICENSE_DOC, CMAKE_INSTALL_PREFIX, $ENV{DESTDIR}

function(tarn_installed_dir dir result)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  get_filename_component(dir "$ENV{DESTDIR}${dir}" ABSOLUTE)
  set(${result} "${dir}" PARENT_SCOPE)
endfunction()
tarn_installed_dir("${TARN_DOCDIR}" docdir)
tarn_installed_dir("${TARN_MANDIR}" mandir)
tarn_installed_dir("${TARN_DATADIR}" datadir)

# The installed place of a path of the source tree, or "" when it is not installed.
function(tarn_installed_place path result)
  set(place "")
  if(path STREQUAL "README.md")
    set(place "${docdir}/README.md")
  elseif(path STREQUAL "LICENSE")
    set(place "${docdir}/${TARN_LICENSE_DOC}")
  elseif(path STREQUAL "docs/language.md")
    set(place "${docdir}/language.md")
  elseif(path MATCHES "^(docs/)?examples(/.*)?$")
    set(place "${docdir}/examples${CMAKE_MATCH_2}")
  elseif(path MATCHES "^docs/([^/]+\\.1)$" AND EXISTS "${mandir}/man1/${CMAKE_MATCH_1}")
    set(place "${mandir}/man1/${CMAKE_MATCH_1}${TARN_MAN_PAGE_SUFFIX}")
  elseif(path MATCHES "^editors(/.*)?$")
    set(place "${datadir}/tarn/editors${CMAKE_MATCH_1}")
  endif()
  set(${result} "${place}" PARENT_SCOPE)
endfunction()

foreach(source README.md docs/language.md)
  file(READ "${TARN_SOURCE_DIR}/${source}" text)
  get_filename_component(sourceDir "${TARN_SOURCE_DIR}/${source}" DIRECTORY)
  tarn_installed_place("${source}" destination)
  get_filename_component(destinationDir "${destination}" DIRECTORY)
  string(REGEX MATCHALL "\\[[^]]*\\]\\([^)]*\\)" links "${text}")
  list(REMOVE_DUPLICATES links)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\[([^]]*)\\]\\(([^)]*)\\)$" "\\1" label "${link}")
    string(REGEX REPLACE "^\\[([^]]*)\\]\\(([^)]*)\\)$" "\\2" target "${link}")
    # Anchors within the page and links with a scheme (https:, mailto:) stay as they are.
    if(target MATCHES "^#" OR target MATCHES "^[a-z]+:")
      continue()
    endif()
    string(REGEX MATCH "#.*$" anchor "${target}")
    string(REGEX REPLACE "#.*$" "" path "${target}")
    string(REGEX MATCH "/$" slash "${path}")
    get_filename_component(absolute "${sourceDir}/${path}" ABSOLUTE)
    file(RELATIVE_PATH fromRoot "${TARN_SOURCE_DIR}" "${absolute}")
    tarn_installed_place("${fromRoot}" place)
    if(place STREQUAL "")
      string(REPLACE "${link}" "${label}" text "${text}")
    else()
      file(RELATIVE_PATH relative "${destinationDir}" "${place}")
      string(REPLACE "${link}" "[${label}](${relative}${slash}${anchor})" text "${text}")
    endif()
  endforeach()
  message(STATUS "Installing: ${destination}")
  file(WRITE "${destination}" "${text}")
endforeach()
