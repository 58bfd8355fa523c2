# tolvek_header_links(<root> <folder>...)
#
# Makes <root> a folder of links to the headers of each <folder> (a path from the repository's
# root), kept at that path: an include path of <root> shows those headers by their paths
# ("runtime/base/values.h") and nothing else.
function(tolvek_header_links root)
  file(REMOVE_RECURSE ${root})
  foreach(folder IN LISTS ARGN)
    file(MAKE_DIRECTORY ${root}/${folder})
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header IN LISTS headers)
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
  endforeach()
endfunction()

# tolvek_layer(<target> [SOURCES <file>...] [DEPENDS <layer>...] [LINKS <library>...])
#
# One layer of the program: a library built from the folder it is declared in. Its users include
# its headers by their path from the repository's root ("runtime/base/values.h"), but only the
# headers of the layer's own folder are put on that path, through a folder of links in the build
# tree. A source therefore sees the headers of its own layer and of the layers it depends on, and
# nothing else: an include that goes up or sideways does not build.
function(tolvek_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS;LINKS")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/layers/${target})
  tolvek_header_links(${root} ${folder})

  if(arg_SOURCES)
    add_library(${target} ${arg_SOURCES})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${root})
  target_link_libraries(${target} ${scope} ${arg_DEPENDS})
  if(arg_LINKS)
    target_link_libraries(${target} PRIVATE ${arg_LINKS})
  endif()
endfunction()
