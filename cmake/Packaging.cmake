# The Debian package: `cpack -G DEB` in a build configured with
# CMAKE_INSTALL_PREFIX=/usr (scripts/package.sh does both).
set(CPACK_PACKAGE_NAME parquell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Parquell")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Roster of POS fee collectors (临停收费员) in the suite's SQL Server database")
set(CPACK_PACKAGE_CONTACT "Parquell developers <parquell@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # parquell_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What the program needs at run time beyond the libraries it links: the SQL
# drivers it loads as plugins, the ODBC stack for SQL Server, the CJK font
# and Qt's Chinese button texts. (libminizip1, for reading .xlsx imports, is
# found by dpkg-shlibdeps.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6widgets6, libqt6sql6, libqt6sql6-sqlite, libqt6sql6-odbc, libqt6printsupport6, libxlsxwriter4, tdsodbc, unixodbc, fonts-wqy-microhei, qt6-translations-l10n")
find_program(PARQUELL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PARQUELL_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # adds libc6, libstdc++6, libqt6core6, libqt6gui6, libsqlite3-0 …
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "${CPACK_DEBIAN_PACKAGE_DEPENDS}, libqt6core6, libqt6gui6, libsqlite3-0, libminizip1, libstdc++6, libc6")
endif()

set(CPACK_GENERATOR DEB)
include(CPack)
