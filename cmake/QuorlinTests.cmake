# How the tests are registered with ctest: each gtest case is its own ctest test with a time limit,
# so that one hang costs minutes at most, never the whole run.
#
# Tests that drive a window or a dialog (they start an Xvfb and a window and wait for pictures or
# answers) get a longer limit than plain unit tests; each of them also keeps its own deadline of a
# few tens of seconds inside and fails saying what it saw, the ctest limit being the backstop.
# Tests that load every real scene of the shared collection (tens of scenes, under the sanitizers
# too) get the longest limit.
set(QUORLIN_UNIT_TEST_TIMEOUT 90 CACHE STRING "ctest time limit in seconds of one unit test")
set(QUORLIN_WINDOW_TEST_TIMEOUT 120 CACHE STRING "ctest time limit in seconds of one window or dialog test")
set(QUORLIN_REALDATA_TEST_TIMEOUT 300 CACHE STRING "ctest time limit in seconds of one test over all real scenes")

# gtest filter of the cases over all real scenes, wherever they live.
set(QUORLIN_REALDATA_TESTS "*RealScene*:*RealData*")

# The gtest filter ("Suite.*:Other.*", or empty) of the target's window tests: every suite of a test
# source that names Xvfb. A test that drives a window starts its own Xvfb, or skips without one, so
# its file says so; a new window test needs no list. The sources are configure dependencies: a test
# file that comes to name Xvfb, or gains a suite, is sorted again at the next build.
function(quorlin_window_filter target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(suites)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" OUTPUT_VARIABLE path)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(READ "${path}" text)
    if(NOT text MATCHES "Xvfb")
      continue()
    endif()
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])TEST(_F)?\\([ \t\r\n]*[A-Za-z_][A-Za-z0-9_]*" found "${text}")
    foreach(match IN LISTS found)
      string(REGEX REPLACE ".*\\([ \t\r\n]*" "" suite "${match}")
      list(APPEND suites "${suite}.*")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  list(JOIN suites ":" filter)
  set(${out} "${filter}" PARENT_SCOPE)
endfunction()

# Registers every case of a gtest executable with ctest, with the limit that fits it; the window
# tests also carry the label "window" (ctest -L window).
function(quorlin_discover_tests target)
  quorlin_window_filter(${target} window)
  if(window)
    set(unit "-${window}:${QUORLIN_REALDATA_TESTS}")
    set(realdata "${QUORLIN_REALDATA_TESTS}-${window}")
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      TEST_FILTER "${window}"
      PROPERTIES TIMEOUT ${QUORLIN_WINDOW_TEST_TIMEOUT} LABELS window)
  else()
    set(unit "-${QUORLIN_REALDATA_TESTS}")
    set(realdata "${QUORLIN_REALDATA_TESTS}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TEST_FILTER "${unit}"
    PROPERTIES TIMEOUT ${QUORLIN_UNIT_TEST_TIMEOUT})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TEST_FILTER "${realdata}"
    PROPERTIES TIMEOUT ${QUORLIN_REALDATA_TEST_TIMEOUT})
endfunction()
