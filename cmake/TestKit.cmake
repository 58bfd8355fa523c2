# The test kit: what the tests and the tools share to make inputs and to drive the program. The
# sample generator (tools/), the helpers of tests/support, and the pty harness (tests/harness),
# which runs a program in a pseudo-terminal and reads its screen through libvterm. Its users see
# its headers by their paths ("tests/support/scratch_folder.h"), as a layer's users see the
# layer's, and neither tests nor tools put the repository's root on their include path.
set(test_kit_portable
  tests/harness/key_bytes.cpp
  tests/support/scratch_folder.cpp
  tests/support/unjournaled_save.cpp
  tools/sample_overlay.cpp
)
# Child processes, ptys and libvterm: Unix only.
set(test_kit_unix
  tests/harness/pty_session.cpp
  tests/harness/vt_screen.cpp
  tests/support/file_compare.cpp
  tests/support/form_geometry.cpp
  tests/support/processes.cpp
)

set(test_kit_headers ${PROJECT_BINARY_DIR}/layers/tolvek_test_kit)
tolvek_header_links(${test_kit_headers} tests/harness tests/support tools)
add_library(tolvek_test_kit ${test_kit_portable})
target_include_directories(tolvek_test_kit PUBLIC ${test_kit_headers})
target_link_libraries(tolvek_test_kit PUBLIC tolvek_ship tolvek_runtime tolvek_memory_terminal)
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VTERM REQUIRED vterm)
  target_sources(tolvek_test_kit PRIVATE ${test_kit_unix})
  target_link_libraries(tolvek_test_kit PRIVATE ${VTERM_LIBRARIES})
endif()

# The tests' own shared headers (fixtures, the editor in a pty), for the tests alone.
set(TOLVEK_TEST_HEADERS ${PROJECT_BINARY_DIR}/layers/tests)
tolvek_header_links(${TOLVEK_TEST_HEADERS} tests/e2e tests/editor tests/runtime)
