# What `cmake --install` puts under its prefix: the program, its manual page and change log
# (compressed, as man and Debian keep them), the README and the copyright in Debian's
# machine-readable form. The packages are made from the same rules.
include(GNUInstallDirs)

set(TOLVEK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

install(TARGETS tolvek-ship-editor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The copyright: LICENSE's copyright line and its text, as the Expat licence (Debian's name for
# this MIT licence), each line of the text indented and a blank line as " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(license_text "")
set(in_text FALSE)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Permission ")
    set(in_text TRUE)
  endif()
  if(in_text)
    if(line STREQUAL "")
      string(APPEND license_text " .\n")
    else()
      string(APPEND license_text " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^Copyright \\(c\\) " "" copyright_holders "${TOLVEK_COPYRIGHT}")
set(copyright ${PROJECT_BINARY_DIR}/copyright)
file(WRITE ${copyright}
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${PROJECT_NAME}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${copyright_holders}\n"
  "License: Expat\n"
  "${license_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# gzip -n: no name nor time in the header, so that the same text gives the same bytes.
set(man_page_gz ${PROJECT_BINARY_DIR}/tolvek-ship-editor.1.gz)
set(changelog_gz ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${man_page_gz}
  COMMAND gzip -9 -n -c ${TOLVEK_MAN_PAGE} > ${man_page_gz}
  DEPENDS ${TOLVEK_MAN_PAGE}
  COMMENT "Compressing the manual page")
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/CHANGELOG.md > ${changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  COMMENT "Compressing the change log")
add_custom_target(documentation ALL DEPENDS ${man_page_gz} ${changelog_gz})
install(FILES ${man_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${changelog_gz} ${copyright}
  DESTINATION ${TOLVEK_DOC_DIR})
