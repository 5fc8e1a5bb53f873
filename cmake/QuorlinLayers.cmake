# The folder libraries' graph, checked. quorlin_layer_graph() (called once every target exists):
#  - fails the configuration when the declared links of the libraries form a cycle;
#  - writes, per library and per folder test executable, its sources and every library it reaches
#    through its links, for the FolderLayers test (cmake/QuorlinLayerCheck.cmake), which fails when
#    a file includes a header of a library that its target does not reach, header-only uses included.
# A folder's tests may use any library that their executable links; the tests/ and bench/ folders
# are clients of every library and are not checked.

# The quorlin_ libraries that target links, directly or through others, into the variable out.
function(quorlin_reached_libraries target out)
  set(reached "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links ${current} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link ${links})
      if(link MATCHES "^quorlin_" AND TARGET ${link} AND NOT link IN_LIST reached)
        list(APPEND reached ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

function(quorlin_layer_graph)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "LIBRARIES;TESTS")
  set(text "# Written by cmake/QuorlinLayers.cmake: the folder libraries and tests, their sources and reach.\n")
  string(APPEND text "set(LAYER_LIBRARIES ${arg_LIBRARIES})\n")
  string(APPEND text "set(LAYER_TESTS ${arg_TESTS})\n")
  foreach(lib ${arg_LIBRARIES} ${arg_TESTS})
    quorlin_reached_libraries(${lib} reached)
    if(lib IN_LIST reached)
      message(FATAL_ERROR "${lib} reaches itself through its links: the folder libraries form a cycle")
    endif()
    get_target_property(listed ${lib} SOURCES)
    get_target_property(folder ${lib} SOURCE_DIR)
    set(sources "")
    foreach(source ${listed})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
      list(APPEND sources ${source})
    endforeach()
    string(APPEND text "set(LAYER_${lib}_REACHES ${reached})\n")
    string(APPEND text "set(LAYER_${lib}_SOURCES ${sources})\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/QuorlinLayers.graph.cmake "${text}")
  add_test(NAME FolderLayers COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DGRAPH=${CMAKE_BINARY_DIR}/QuorlinLayers.graph.cmake -P ${CMAKE_SOURCE_DIR}/cmake/QuorlinLayerCheck.cmake)
  set_tests_properties(FolderLayers PROPERTIES TIMEOUT 60)
endfunction()
