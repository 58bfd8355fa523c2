# What `cmake --install` puts under its prefix: the program, its manual page (compressed, as
# man finds it) and its documentation. The packages are made from the same rules.
include(GNUInstallDirs)

set(TOLVEK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

install(TARGETS tolvek-ship-editor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(man_page ${PROJECT_SOURCE_DIR}/docs/tolvek-ship-editor.1)
set(man_page_gz ${PROJECT_BINARY_DIR}/tolvek-ship-editor.1.gz)
add_custom_command(OUTPUT ${man_page_gz}
  COMMAND gzip -9 -n -c ${man_page} > ${man_page_gz}
  DEPENDS ${man_page}
  COMMENT "Compressing the manual page")
add_custom_target(man_page ALL DEPENDS ${man_page_gz})
install(FILES ${man_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${TOLVEK_DOC_DIR})
