# The Debian package of the native build (cpack -G DEB, or ./build.sh deb):
# kelvaris_<version>_<arch>.deb with what cmake/install.cmake installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaris)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for xboard, WinBoard and UCI interfaces")
# CPack writes the summary as the first line and indents the rest itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "kelvaris is a console chess engine: a chess interface starts it and talks to
it with the xboard protocol, version 2 (xboard, WinBoard), or, when its first
line is uci, with the UCI protocol (the many UCI interfaces and tools).
It generates strictly legal moves on bitboards, searches with
principal-variation search, null move and transposition tables, on several
threads if asked, thinks on its opponent's time, plays from an opening book
learnt from its own past games, and can play at weaker levels.
.
The package adds the engine to xboard's list of installed engines.")
set(KELVARIS_DEB_MAINTAINER "Kelvaris developers <kelvaris@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVARIS_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard | scid")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends from the libraries the binary really links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
include(CPack)
