# The Debian package, made by `cpack -G DEB` from the install rules. The program is linked
# statically, so the package depends on nothing.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tolvek Ship Editor project")
set(CPACK_PACKAGE_CONTACT "The Tolvek Ship Editor project <maintainers@tolvek-ship-editor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode editor of the ship types in Tolvek's FLIGHT.OVL")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "An interactive editor, in the look of an 80x25 colour text screen, for the\n"
  "table of the 17 ship types that the game Tolvek keeps inside its file\n"
  "FLIGHT.OVL: names, engine power, shields, hull, speed and weapon slots. It\n"
  "changes nothing in the file but the fields of the table, and only when you\n"
  "save; it also dumps, compares and applies tables as CSV.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

include(CPack)
