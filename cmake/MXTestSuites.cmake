# ctest runs a GoogleTest binary one suite per process rather than one test per process: a sanitizer
# build pays its start-up, and a suite that shares a device or a scratch project sets it up, once per
# suite. The suites are listed when ctest starts, from the built binary, so a new test or suite needs no
# configure step.
#
# mx_test_suites(TARGET PREFIX [ENVIRONMENT var=value...] [SUITE_ENVIRONMENT var=value...]
#                [RESOURCE_LOCK name] [COST n] [FIXTURES_REQUIRED name...] [FIRST_SUITES suite...])
# adds the tests <PREFIX>.<Suite>, each running `<TARGET> --gtest_filter=<Suite>.*` through MXRunSuite.cmake.
# SUITE_ENVIRONMENT gives each suite things of its own, so that suites can run side by side: in its values
# "<SUITE>" stands for the suite's name (a parameterised suite's '/' as '_') and "<PORTS>" for the first of a
# block of MX_SUITE_PORT_COUNT ports that no other suite of the binary gets (of its first 750 suites). The
# blocks lie in 20000-31999, below the kernel's ephemeral ports, shifted by the build folder so that two build
# folders' runs on one machine seldom share a block. FIRST_SUITES are suites that write what the others
# only read: they require no fixture, so the fixtures' set-up tests can depend on them (DEPENDS) and put
# things right after them, before any other suite starts.
# A suite whose tests were all skipped or disabled shows as skipped, a failing one always as failed; gtest's own output names every test that ran, failed or
# was skipped.

set(MX_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/MXTestSuitesDiscover.cmake)
set(MX_TEST_SUITES_RUNNER ${CMAKE_CURRENT_LIST_DIR}/MXRunSuite.cmake)
set(MX_SUITE_PORT_COUNT 16)

function(mx_test_suites TARGET PREFIX)
    cmake_parse_arguments(S "" "RESOURCE_LOCK;COST" "ENVIRONMENT;SUITE_ENVIRONMENT;FIXTURES_REQUIRED;FIRST_SUITES"
        ${ARGN})
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${TARGET})
    string(SHA1 digest "${CMAKE_BINARY_DIR}")
    string(SUBSTRING "${digest}" 0 6 digest)
    math(EXPR portShift "0x${digest}")
    file(GENERATE OUTPUT ${base}_suites_include.cmake CONTENT
"set(MX_SUITES_EXECUTABLE [==[$<TARGET_FILE:${TARGET}>]==])
set(MX_SUITES_PREFIX [==[${PREFIX}]==])
set(MX_SUITES_FILE [==[${base}_suites.cmake]==])
set(MX_SUITES_ENVIRONMENT [==[${S_ENVIRONMENT}]==])
set(MX_SUITES_SUITE_ENVIRONMENT [==[${S_SUITE_ENVIRONMENT}]==])
set(MX_SUITES_PORT_SHIFT ${portShift})
set(MX_SUITES_PORT_COUNT ${MX_SUITE_PORT_COUNT})
set(MX_SUITES_RESOURCE_LOCK [==[${S_RESOURCE_LOCK}]==])
set(MX_SUITES_COST [==[${S_COST}]==])
set(MX_SUITES_FIXTURES_REQUIRED [==[${S_FIXTURES_REQUIRED}]==])
set(MX_SUITES_FIRST_SUITES [==[${S_FIRST_SUITES}]==])
set(MX_SUITES_RUNNER [==[${MX_TEST_SUITES_RUNNER}]==])
set(MX_SUITES_CMAKE [==[${CMAKE_COMMAND}]==])
set(MX_SUITES_LOG_DIR [==[${base}_suite_logs]==])
if(NOT EXISTS \"\${MX_SUITES_EXECUTABLE}\")
    add_test([==[${TARGET}_NOT_BUILT]==] [==[${TARGET}_NOT_BUILT]==])
    return()
endif()
if(NOT EXISTS \"\${MX_SUITES_FILE}\" OR NOT \"\${MX_SUITES_FILE}\" IS_NEWER_THAN \"\${MX_SUITES_EXECUTABLE}\"
   OR NOT \"\${MX_SUITES_FILE}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include([==[${MX_TEST_SUITES_SCRIPT}]==])
endif()
include(\"\${MX_SUITES_FILE}\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_suites_include.cmake)
endfunction()
