# Runs one GoogleTest suite for ctest: `cmake -DMX_EXE=<binary> -DMX_SUITE=<suite> -DMX_LOG=<file> -P
# MXRunSuite.cmake`; without MX_SUITE the binary runs as it is (the program itself). The binary's output is
# passed on; a failing run fails. A passing run whose tests were all skipped or disabled prints the line
# "MX_SUITE_SKIPPED", which ctest's skip expression looks for: the expression alone would also match a run
# where every test failed.
set(arguments "")
if(MX_SUITE)
    set(arguments "--gtest_filter=${MX_SUITE}.*")
endif()
execute_process(COMMAND "${MX_EXE}" ${arguments} OUTPUT_FILE "${MX_LOG}" ERROR_FILE "${MX_LOG}"
    RESULT_VARIABLE result)
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${MX_LOG}")
file(READ "${MX_LOG}" output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${MX_SUITE}: the test binary ended with ${result}")
endif()
string(FIND "${output}" "[  PASSED  ] 0 tests." none)
if(none GREATER_EQUAL 0)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "MX_SUITE_SKIPPED")
endif()
