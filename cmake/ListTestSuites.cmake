# Run by trainer_test_suites (cmake/TestSuites.cmake) after a test program links: writes OUTPUT,
# one add_test per GoogleTest suite that PROGRAM lists with at least one case not disabled.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    # A suite: "Suite." or "Prefix/Suite.  # TypeParam = ...".
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_")
      set(suite "")
    endif()
  elseif(suite AND line MATCHES "^  ([^ ]+)")
    # A case of it; one that is not disabled makes the suite a test.
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite IN_LIST suites)
      list(APPEND suites "${suite}")
    endif()
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${PROGRAM} lists no test suite")
endif()
set(tests "")
foreach(suite IN LISTS suites)
  set(name "${AREA}.${suite}")
  string(APPEND tests "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
                      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
                      " FAIL_REGULAR_EXPRESSION [==[\\[==========\\] 0 tests from]==]")
  if(TIMEOUT)
    string(APPEND tests " TIMEOUT ${TIMEOUT}")
  endif()
  string(APPEND tests ")\n")
endforeach()
file(WRITE "${OUTPUT}" "${tests}")
