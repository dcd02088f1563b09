# Runs one GoogleTest suite for ctest: `cmake -DMX_EXE=<binary> -DMX_SUITE=<suite> -DMX_LOG=<file> -P
# MXRunSuite.cmake`. The binary's output is passed on; a failing run fails. A passing run whose tests were
# all skipped or disabled prints the line "MX_SUITE_SKIPPED", which ctest's skip expression looks for: the
# expression alone would also match a run where every test failed.
execute_process(COMMAND "${MX_EXE}" "--gtest_filter=${MX_SUITE}.*"
    OUTPUT_FILE "${MX_LOG}" ERROR_FILE "${MX_LOG}" RESULT_VARIABLE result)
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${MX_LOG}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${MX_SUITE}: the test binary ended with ${result}")
endif()
file(READ "${MX_LOG}" output)
string(FIND "${output}" "[  PASSED  ] 0 tests." none)
if(none GREATER_EQUAL 0)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "MX_SUITE_SKIPPED")
endif()
