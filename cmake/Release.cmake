# What the program, its manual page and the packages say of the release, each read from the one
# file that holds it: the version from project(), the release's date from CHANGELOG.md's newest
# entry of a release (which must be this version's; an "Unreleased" section above it holds what
# is not yet in one), the copyright line from LICENSE.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md newest_entry REGEX "^## [0-9]" LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
if(NOT newest_entry MATCHES "^## ${version_pattern} \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
  message(FATAL_ERROR "CHANGELOG.md's newest entry is \"${newest_entry}\", not "
    "\"## ${PROJECT_VERSION} (YYYY-MM-DD)\"")
endif()
# In the cache too, for the scripts that make the packages.
set(TOLVEK_RELEASE_DATE ${CMAKE_MATCH_1} CACHE INTERNAL "the release's date, from CHANGELOG.md")

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE TOLVEK_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT TOLVEK_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no line that starts with \"Copyright \"")
endif()

# The manual page, with the version and the date on its title line.
set(TOLVEK_MAN_PAGE ${PROJECT_BINARY_DIR}/tolvek-ship-editor.1)
configure_file(${PROJECT_SOURCE_DIR}/docs/tolvek-ship-editor.1.in ${TOLVEK_MAN_PAGE} @ONLY)
