# One ctest test per GoogleTest suite. A test program is listed after each link
# (--gtest_list_tests), and every suite becomes a test "<area>.<Suite>" that runs the program with
# --gtest_filter=<Suite>.*: `ctest -R Timeline` picks suites, and the program starts once per
# suite instead of once per case (a sanitizer build's start costs about 0.1 s, so one process per
# case made the test run three times as long). A single case: the program with --gtest_filter.
#
#   trainer_test_suites(game_tests)                 tests game.<Suite>
#   trainer_test_suites(server_tests TIMEOUT 300)   with a time limit per suite (seconds)
function(trainer_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "")
  string(REGEX REPLACE "_tests$" "" area "${target}")
  set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${target}>" "-DAREA=${area}" "-DOUTPUT=${listed}"
            "-DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}" "-DTIMEOUT=${arg_TIMEOUT}"
            -P "${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake"
    BYPRODUCTS "${listed}"
    VERBATIM)
  file(WRITE "${include}"
       "if(EXISTS \"${listed}\")\n  include(\"${listed}\")\nelse()\n"
       "  add_test(${area}.NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  # A change to the listing script relinks the program, which lists it again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()
