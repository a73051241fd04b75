# Run after the test binary is built: lists its tests and writes the ctest
# tests that run them (the binary with a --gtest_filter).
#
# Most tests take a few milliseconds of CPU: they are packed into
# UNIT_GROUPS processes, since the sanitizer build's start-up costs more
# than most tests take. The tests that wait on the wall clock (the real
# binary on a pseudo-terminal, lrsim at the wire's pace, kill loops) are
# named in REALTIME, a suite name (every test of it) or a Suite.Test name
# separated by commas; each runs alone, so that ctest can run many of them
# side by side while they wait, and they start first.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed: ${result}")
endif()
string(REPLACE "," ";" realtime "${REALTIME}")
string(REPLACE "\n" ";" lines "${listing}")
set(alone "")
set(matched "")
set(packed "")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot (a comment
  # with the type parameter may follow); test lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    # A parametrised suite is listed as Prefix/Suite.
    string(REGEX REPLACE "^.*/" "" plain "${suite}")
  elseif(line MATCHES "^  ([^ ]+)")
    set(test "${suite}.${CMAKE_MATCH_1}")
    string(REGEX REPLACE "/[^/]*$" "" plainTest "${plain}.${CMAKE_MATCH_1}")
    if(plain IN_LIST realtime OR plainTest IN_LIST realtime)
      list(APPEND alone "${test}")
      list(APPEND matched "${plain}" "${plainTest}")
    else()
      list(APPEND packed "${test}")
    endif()
  endif()
endforeach()

# A name that matches no test (renamed, removed) is an error, not a slow
# test silently packed with the others.
foreach(name IN LISTS realtime)
  if(NOT name IN_LIST matched)
    message(FATAL_ERROR "REALTIME names ${name}, which is no test and no suite")
  endif()
endforeach()

set(script "")
macro(add_gtest name filter cost)
  string(APPEND script
    "add_test([=[${name}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT ${TEST_TIMEOUT} COST ${cost})\n")
endmacro()
foreach(test IN LISTS alone)
  add_gtest("${test}" "${test}" 100)
endforeach()
# The rest in UNIT_GROUPS runs of neighbouring tests, alike in number.
list(LENGTH packed count)
set(first 0)
foreach(group RANGE 1 ${UNIT_GROUPS})
  math(EXPR end "${count} * ${group} / ${UNIT_GROUPS}")
  math(EXPR length "${end} - ${first}")
  if(length GREATER 0)
    list(SUBLIST packed ${first} ${length} tests)
    string(REPLACE ";" ":" filter "${tests}")
    add_gtest("unit/${group}" "${filter}" 1)
  endif()
  set(first ${end})
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
