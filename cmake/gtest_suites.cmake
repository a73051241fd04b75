# Run after the test binary is built: lists its tests and writes ctest
# tests of whole suites (the binary run with --gtest_filter=Suite.*). A
# process per suite rather than per test: the sanitizer build's start-up
# costs more than most tests take. A suite of more than 2 tests is run as
# two halves, so that a slow suite does not keep one core busy alone.
execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed: ${result}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot (a comment
  # with the type parameter may follow); test lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(tests_${suite} "")
  elseif(line MATCHES "^  ([^ ]+)")
    list(APPEND tests_${suite} "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()

set(script "")
macro(add_suite_test name filter)
  string(APPEND script
    "add_test([=[${name}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT ${TEST_TIMEOUT})\n")
endmacro()
foreach(suite IN LISTS suites)
  list(LENGTH tests_${suite} count)
  if(count GREATER 2)
    math(EXPR half "${count} / 2")
    list(SUBLIST tests_${suite} 0 ${half} first)
    list(SUBLIST tests_${suite} ${half} -1 second)
    string(REPLACE ";" ":" first "${first}")
    string(REPLACE ";" ":" second "${second}")
    add_suite_test("${suite}/1" "${first}")
    add_suite_test("${suite}/2" "${second}")
  else()
    add_suite_test("${suite}" "${suite}.*")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
