# A Debian package of the whole install tree, made with `cpack -G DEB` in a build folder: the
# programs, their manual pages, the documentation and examples, the editor files and the integer
# library with its headers and packages. The dependencies are read from the programs by
# dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME tarn)
set(CPACK_PACKAGE_VENDOR "The tarn developers")
set(CPACK_PACKAGE_CONTACT "The tarn developers <tarn@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interpreter for Tarn, a language whose only control flow is COME FROM")
set(CPACK_PACKAGE_DESCRIPTION
    "tarn runs programs in Tarn, a small language whose only control flow is COME FROM and whose
every value is an integer of unlimited size. The package also carries tarn-trace, the manual
pages, the language guide with its examples, editor support files, and tarn::Int, the
arbitrary-precision integer library for C++20, with a CMake package and a pkg-config file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
