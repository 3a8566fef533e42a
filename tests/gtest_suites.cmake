# Run after a test binary is built (cmake -P): lists its GoogleTest suites and writes OUT, which
# ctest includes, with one test for each suite: the binary run with --gtest_filter=SUITE.*.
#   BINARY      the test binary
#   OUT         the file to write
#   PROPERTIES  test properties every suite's test gets, as name;value;... pairs
# A suite's cases share one process: each case alone in a process of its own spent most of its
# time starting the process and loading the game's files again, ten times the cases' own time
# under the sanitizers. When a case fails, GoogleTest's output names it.
execute_process(COMMAND "${BINARY}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${BINARY} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  # A suite's line: its name and a dot at the line's start, maybe a comment after it.
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    string(APPEND content "add_test([==[${suite}]==] [==[${BINARY}]==] [==[--gtest_filter=${suite}.*]==])\n")
    if(PROPERTIES)
      set(pairs "")
      foreach(item IN LISTS PROPERTIES)
        string(APPEND pairs " [==[${item}]==]")
      endforeach()
      string(APPEND content "set_tests_properties([==[${suite}]==] PROPERTIES${pairs})\n")
    endif()
  endif()
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${BINARY} lists no test suite:\n${listing}")
endif()
file(WRITE "${OUT}" "${content}")
