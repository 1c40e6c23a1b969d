# Installs like Debian's chess engines: the binary in the games path, a manual
# page in section 6, an xboard plugin file that puts the engine in xboard's
# list, and the README, changelog and copyright in the doc directory.
include(GNUInstallDirs)

set(KELVARIS_INSTALL_BINDIR "games" CACHE STRING
    "Directory of the engine binary, relative to the prefix (/usr/games for prefix /usr)")
set(KELVARIS_INSTALL_MAN6DIR "${CMAKE_INSTALL_MANDIR}/man6" CACHE STRING
    "Directory of the section 6 manual page")
set(KELVARIS_INSTALL_PLUGINDIR "${CMAKE_INSTALL_DATAROOTDIR}/games/plugins/xboard" CACHE STRING
    "Directory of xboard's engine plugin files")
set(KELVARIS_INSTALL_DOCDIR "${CMAKE_INSTALL_DOCDIR}" CACHE STRING
    "Directory of the README, changelog and copyright")

function(kelvaris_full_path var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${dir}" PARENT_SCOPE)
  else()
    set(${var} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
kelvaris_full_path(KELVARIS_MAN_BINDIR "${KELVARIS_INSTALL_BINDIR}")
kelvaris_full_path(KELVARIS_MAN_PLUGINDIR "${KELVARIS_INSTALL_PLUGINDIR}")

# The manual's date is the date of the latest changelog entry, so a build
# gives the same page whenever it runs; that entry must be this version's.
file(STRINGS "${PROJECT_SOURCE_DIR}/dist/changelog" kelvaris_changelog_head LIMIT_COUNT 1)
if(NOT kelvaris_changelog_head MATCHES "^kelvaris \\(${PROJECT_VERSION}\\)")
  message(WARNING "dist/changelog does not start with an entry for version ${PROJECT_VERSION}")
endif()
file(STRINGS "${PROJECT_SOURCE_DIR}/dist/changelog" kelvaris_changelog_dates REGEX "^ -- ")
list(GET kelvaris_changelog_dates 0 kelvaris_changelog_date)
string(REGEX REPLACE ".*, +([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) .*" "\\1 \\2 \\3"
       KELVARIS_MAN_DATE "${kelvaris_changelog_date}")

configure_file("${PROJECT_SOURCE_DIR}/doc/kelvaris.6.in" "${PROJECT_BINARY_DIR}/kelvaris.6" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/dist/changelog" "${PROJECT_BINARY_DIR}/changelog" COPYONLY)

# Compressed without a time stamp (-n), so the files are the same on every build.
add_custom_command(OUTPUT kelvaris.6.gz changelog.gz
  COMMAND gzip -9nkf kelvaris.6 changelog
  DEPENDS "${PROJECT_BINARY_DIR}/kelvaris.6" "${PROJECT_BINARY_DIR}/changelog"
  WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
  COMMENT "Compressing the manual page and the changelog" VERBATIM)
add_custom_target(kelvaris_docs ALL DEPENDS kelvaris.6.gz changelog.gz)

install(TARGETS kelvaris RUNTIME DESTINATION "${KELVARIS_INSTALL_BINDIR}")
install(FILES "${PROJECT_BINARY_DIR}/kelvaris.6.gz" DESTINATION "${KELVARIS_INSTALL_MAN6DIR}")
# The plugin names the engine by its full installed path, since xboard may
# run without the games directory on its PATH (root's PATH lacks it); the
# path is the one of this install, so it is written when installing, and
# follows a --prefix given then.
if(IS_ABSOLUTE "${KELVARIS_INSTALL_BINDIR}")
  set(kelvaris_eng_bindir "${KELVARIS_INSTALL_BINDIR}")
else()
  set(kelvaris_eng_bindir "\${CMAKE_INSTALL_PREFIX}/${KELVARIS_INSTALL_BINDIR}")
endif()
if(IS_ABSOLUTE "${KELVARIS_INSTALL_PLUGINDIR}")
  set(kelvaris_eng_dir "${KELVARIS_INSTALL_PLUGINDIR}")
else()
  set(kelvaris_eng_dir "\${CMAKE_INSTALL_PREFIX}/${KELVARIS_INSTALL_PLUGINDIR}")
endif()
install(CODE "
  set(KELVARIS_ENG_COMMAND \"${kelvaris_eng_bindir}/kelvaris\")
  configure_file(\"${PROJECT_SOURCE_DIR}/dist/kelvaris.eng.in\" \"${PROJECT_BINARY_DIR}/kelvaris.eng\" @ONLY)
  file(INSTALL \"${PROJECT_BINARY_DIR}/kelvaris.eng\" DESTINATION \"${kelvaris_eng_dir}\")")
install(FILES README.md "${PROJECT_BINARY_DIR}/changelog.gz" dist/copyright
        DESTINATION "${KELVARIS_INSTALL_DOCDIR}")
