# The suite runner's verdicts, on stand-in test binaries (shell scripts) that print what GoogleTest prints:
# a failing run fails and is never marked skipped, also when it passed no test; a passing run with no test
# passed is marked skipped; a passing run is neither. Run with -DRUNNER=<MXRunSuite.cmake> -DWORK=<folder>.
file(MAKE_DIRECTORY "${WORK}")
set(cases
    "all_failed|printf '[  PASSED  ] 0 tests.\\n[  FAILED  ] 2 tests, listed below:\\n'\nexit 1|1|0"
    "all_skipped|printf '[  PASSED  ] 0 tests.\\n[  SKIPPED ] 1 test, listed below:\\n'\nexit 0|0|1"
    "passed|printf '[  PASSED  ] 3 tests.\\n'\nexit 0|0|0")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 body)
    list(GET fields 2 failing)
    list(GET fields 3 skipped)
    set(binary "${WORK}/${name}.sh")
    file(WRITE "${binary}" "#!/bin/sh\n${body}\n")
    file(CHMOD "${binary}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    execute_process(COMMAND "${CMAKE_COMMAND}" -DMX_EXE=${binary} -DMX_SUITE=Stand -DMX_LOG=${WORK}/${name}.log
        -P "${RUNNER}" OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
    if(result EQUAL 0)
        set(failed 0)
    else()
        set(failed 1)
    endif()
    string(FIND "${output}" "MX_SUITE_SKIPPED" marker)
    if(marker GREATER_EQUAL 0)
        set(marked 1)
    else()
        set(marked 0)
    endif()
    if(NOT failed EQUAL failing OR NOT marked EQUAL skipped)
        message(FATAL_ERROR "${name}: failed ${failed} (expected ${failing}), marked skipped ${marked} "
                            "(expected ${skipped}); output:\n${output}")
    endif()
endforeach()
