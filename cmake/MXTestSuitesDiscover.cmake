# Included by ctest (see MXTestSuites.cmake) with MX_SUITES_EXECUTABLE, _PREFIX, _FILE, _ENVIRONMENT,
# _SUITE_ENVIRONMENT, _PORT_SHIFT, _PORT_COUNT, _RESOURCE_LOCK, _FIXTURES_REQUIRED, _FIRST_SUITES, _RUNNER,
# _LOG_DIR and _CMAKE set: writes one add_test per suite the binary lists into MX_SUITES_FILE.
execute_process(COMMAND "${MX_SUITES_EXECUTABLE}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
set(script "")
file(MAKE_DIRECTORY "${MX_SUITES_LOG_DIR}")
if(NOT result EQUAL 0)
    # A binary that cannot list its tests fails as one test, with its output.
    string(APPEND script "add_test([==[${MX_SUITES_PREFIX}.listing]==] [==[${MX_SUITES_EXECUTABLE}]==] "
        "--gtest_list_tests)\n")
else()
    # Start-up code may print before gtest's main does: only what follows its banner is the listing.
    string(FIND "${listing}" "Running main() from" banner)
    if(banner GREATER_EQUAL 0)
        string(SUBSTRING "${listing}" ${banner} -1 listing)
        string(REGEX REPLACE "^Running main\\(\\) from[^\n]*" "" listing "${listing}")
    endif()
    # Suite lines start in the first column and end in '.', perhaps followed by "  # TypeParam = ...";
    # parameterised and typed suites carry a '/' in their names.
    string(REGEX MATCHALL "(^|\n)[^ \n][^\n]*" lines "${listing}")
    # Suite n's ports: block (shift + n) of those that fit in 20000-31999.
    math(EXPR blocks "12000 / ${MX_SUITES_PORT_COUNT}")
    set(index 0)
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        string(REGEX REPLACE "[ ]+#.*$" "" line "${line}")
        if(NOT line MATCHES "^[A-Za-z0-9_/]+\\.$")
            continue()
        endif()
        string(REGEX REPLACE "\\.$" "" suite "${line}")
        set(name "${MX_SUITES_PREFIX}.${suite}")
        string(MAKE_C_IDENTIFIER "${name}" logName)
        string(REPLACE "/" "_" folderName "${suite}")
        math(EXPR ports "20000 + (${MX_SUITES_PORT_SHIFT} + ${index}) % ${blocks} * ${MX_SUITES_PORT_COUNT}")
        math(EXPR index "${index} + 1")
        string(REPLACE "<SUITE>" "${folderName}" environment "${MX_SUITES_SUITE_ENVIRONMENT}")
        string(REPLACE "<PORTS>" "${ports}" environment "${environment}")
        set(environment ${MX_SUITES_ENVIRONMENT} ${environment})
        string(APPEND script "add_test([==[${name}]==] [==[${MX_SUITES_CMAKE}]==] "
            "[==[-DMX_EXE=${MX_SUITES_EXECUTABLE}]==] [==[-DMX_SUITE=${suite}]==] "
            "[==[-DMX_LOG=${MX_SUITES_LOG_DIR}/${logName}.log]==] -P [==[${MX_SUITES_RUNNER}]==])\n")
        # The runner prints this only for a passing run whose tests were all skipped or disabled.
        string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES "
            "SKIP_REGULAR_EXPRESSION [==[MX_SUITE_SKIPPED]==]")
        if(environment)
            string(APPEND script " ENVIRONMENT [==[${environment}]==]")
        endif()
        # (ctest reads this without policies: no IN_LIST)
        list(FIND MX_SUITES_FIRST_SUITES "${suite}" first)
        if(MX_SUITES_FIXTURES_REQUIRED AND first LESS 0)
            string(APPEND script " FIXTURES_REQUIRED [==[${MX_SUITES_FIXTURES_REQUIRED}]==]")
        endif()
        if(MX_SUITES_RESOURCE_LOCK)
            # Suites sharing a lock run one after another: that chain starts first (ctest runs the costliest
            # first until it has measured them), so the other slots run the rest beside it.
            string(APPEND script " RESOURCE_LOCK [==[${MX_SUITES_RESOURCE_LOCK}]==] COST 1000")
        elseif(MX_SUITES_COST)
            # Long suites start first, so that short ones fill the slots at the end instead of a long one
            # running alone.
            string(APPEND script " COST ${MX_SUITES_COST}")
        endif()
        string(APPEND script ")\n")
    endforeach()
endif()
file(WRITE "${MX_SUITES_FILE}" "${script}")
