# `cpack -G DEB`: a Debian package of what `cmake --install` puts in place. The
# Qt runtime libraries become its dependencies through dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME qbedit)
set(CPACK_PACKAGE_VENDOR "qbedit developers")
set(CPACK_PACKAGE_CONTACT "qbedit developers <qbedit@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor of quiz question bases (.qb0 ... .qb6)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The editor's dialogs use the toolkit's Russian texts and draws its icon from SVG.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
