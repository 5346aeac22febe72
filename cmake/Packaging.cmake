# `cpack -G DEB`: a Debian package of what `cmake --install` puts in place. The
# Qt runtime libraries become its dependencies through dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME qbedit)
set(CPACK_PACKAGE_VENDOR "qbedit developers")
set(CPACK_PACKAGE_CONTACT "qbedit developers <qbedit@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor of quiz question bases (.qb0 ... .qb6)")
# The long description below the summary line; CPack indents it for the control file.
set(CPACK_PACKAGE_DESCRIPTION "qbedit edits the question bases of a quiz game: files of up to 30000
questions, each with its text and four answers (the first one correct), and
a record of who made the base. The game reads the files the editor writes.

qbtool, the command-line companion, dumps a base as JSON and builds one from
JSON, prints what a base holds, checks bases for repeated questions and other
faults, and exchanges bases with spreadsheets as CSV or TSV.")
# The programs' own spelling of the version, not CMake's (0.07.2, not 0.7.2).
set(CPACK_PACKAGE_VERSION ${QBE_VERSION_TEXT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The editor's dialogs use the toolkit's Russian texts and draws its icon from SVG.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, hunspell-ru, hunspell-en-us")
include(CPack)
